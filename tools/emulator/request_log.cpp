/*
 * Records answered requests in memory and, while a file is open, as JSON lines too. One mutex
 * guards both the list and the stream, so lines from different threads do not mix and file and
 * memory keep the same order.
 */
#include "emulator/request_log.h"

#include <boost/json/object.hpp>
#include <stdexcept>

#include "common/json_writer.h"
#include "common/paths.h"

namespace emulator {

void request_log::open_file(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  file_.close();
  // Closing a stream that has no open file sets its fail bit; this resets it before the new open.
  file_.clear();
  file_.open(file, std::ios::binary | std::ios::trunc);
  if (!file_) throw std::runtime_error("request log: cannot open " + common::path_to_utf8(file));
}

void request_log::close_file() {
  std::lock_guard lock(mutex_);
  if (file_.is_open()) file_.close();
}

void request_log::append(logged_request entry) {
  std::lock_guard lock(mutex_);
  if (file_.is_open()) {
    boost::json::object line;
    line["time"] = entry.time_ms;
    line["method"] = entry.method;
    line["path"] = entry.path;
    line["status"] = entry.status;
    line["local_api"] = entry.local_api;
    file_ << common::to_json_compact(line) << '\n';
    file_.flush();
  }
  // The move comes last because the line above is built from the entry's fields.
  entries_.push_back(std::move(entry));
}

std::vector<logged_request> request_log::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void request_log::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace emulator
