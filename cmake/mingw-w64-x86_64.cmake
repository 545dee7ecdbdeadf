# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain (the posix thread model,
# which std::thread and std::mutex need). Libraries are searched for in the MinGW sysroot and in
# the prefix of the Windows dependencies (scripts/windows-deps.sh passes it as
# ZELVO_DEPS_PREFIX), never in the build machine's own /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELVO_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELVO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELVO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELVO_MINGW_HOST}-windres)
set(CMAKE_AR ${ZELVO_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZELVO_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ZELVO_MINGW_HOST})
if(ZELVO_DEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZELVO_DEPS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ and GCC runtimes are linked in statically, so the .exe files need no MinGW DLLs beside
# them (winpthread included).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
