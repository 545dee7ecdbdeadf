#pragma once
// The few operating-system calls the emulator needs (platform_posix.cpp / platform_win32.cpp).

#include <string>

namespace emulator {

// Sets an environment variable of this process. Throws std::runtime_error on failure.
void set_environment(const std::string& name, const std::string& value);

}  // namespace emulator
