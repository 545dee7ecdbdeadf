#pragma once
// The scratch folder of the targets that go through files: below /dev/shm where it exists (no
// disk between the executions), else the system's temporary folder. One per process, so two
// targets or two runs never share a file. The folder is removed when the process exits normally
// (a crash leaves it for a look).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/paths.h"

namespace zelvo_fuzz {

inline std::filesystem::path scratch_dir(std::string_view target) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  static std::filesystem::path dir;
  dir = base /
        ("zelvo-fuzz-" + std::string(target) + "-" + std::to_string(common::current_process_id()));
  std::filesystem::create_directories(dir);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
  return dir;
}

}  // namespace zelvo_fuzz
