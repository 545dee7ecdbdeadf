#pragma once
// The log of requests received: in memory for in-process tests, and optionally as a file with
// one JSON object per line: {"time": <epoch ms>, "method", "path" (with query), "status",
// "local_api": <bool>}. Never holds a header value. Thread-safe.

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "emulator/emulator.h"

namespace emulator {

class request_log {
 public:
  // Starts writing to `file` (truncated first). Throws std::runtime_error when it cannot be
  // opened.
  void open_file(const std::filesystem::path& file);
  void close_file();

  // Keeps the entry and, with a file open, writes its line and flushes it, so a reader sees each
  // request as soon as it was answered.
  void append(logged_request entry);

  std::vector<logged_request> entries() const;
  void clear();  // the memory only; lines already written stay in the file

 private:
  mutable std::mutex mutex_;
  std::vector<logged_request> entries_;
  std::ofstream file_;
};

}  // namespace emulator
