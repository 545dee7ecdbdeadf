#pragma once
// What the targets that go through files share: their scratch folder, below /dev/shm where it
// exists (no disk between the executions), else the system's temporary folder. One per process,
// so two targets or two runs never share a file. The folder is removed when the process exits
// normally (a crash leaves it for a look).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/paths.h"
#include "common/settings.h"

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

// Installs this process's settings with `dir` as the data folder (a target's entry point is a
// program's start).
inline void use_data_dir(const std::filesystem::path& dir) {
  common::settings settings = common::settings_from_environment();
  settings.data_dir = dir;
  common::use_settings(std::move(settings));
}

// Replaces the file at `path` with `bytes`.
inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zelvo_fuzz
