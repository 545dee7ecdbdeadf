#include "common/paths.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "common/settings.h"

namespace common {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::filesystem::path home_dir() {
  const std::filesystem::path& home = current_settings().home;
  return home.empty() ? std::filesystem::current_path() : home;
}

std::filesystem::path data_dir() {
  const std::filesystem::path& own = current_settings().data_dir;
  return own.empty() ? home_dir() / ".valorant-zelvo" : own;
}

std::filesystem::path lockfile_path() {
  return current_settings().local_app_data / "Riot Games" / "Riot Client" / "Config" / "lockfile";
}

namespace {

namespace fs = std::filesystem;

// A process start time and a file time can disagree by a clock step or a coarse file system; a
// writer is taken for another process only when it started clearly after the file was written.
constexpr auto CLOCK_SLACK = std::chrono::seconds(2);

// The writer's process id of a temporary name "<name>.tmp-<pid>-<n>"; nullopt for other names.
std::optional<long> temporary_writer(std::string_view name) {
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view counter = name.substr(dash + 1);
  const std::size_t mark = name.rfind(".tmp-", dash);
  // The pid lies between ".tmp-" and the last "-": neither empty nor that dash itself.
  if (mark == std::string_view::npos || mark == 0 || mark + 5 >= dash) return std::nullopt;
  const std::string_view pid = name.substr(mark + 5, dash - mark - 5);
  const auto all_digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 10 &&
           s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!all_digits(pid) || !all_digits(counter)) return std::nullopt;
  long value = 0;
  std::from_chars(pid.data(), pid.data() + pid.size(), value);
  return value;
}

bool writer_ended(long pid, fs::file_time_type written) {
  const process_state state = process_state_of(pid);
  if (!state.running) return true;
  if (!state.started) return false;
  const auto written_sys = std::chrono::file_clock::to_sys(written);
  return *state.started > written_sys + CLOCK_SLACK;
}

// The data folder (and its subfolders) is swept once per process, at its first write there.
void sweep_data_folder_once(const fs::path& dir) {
  std::error_code ec;
  fs::path root = fs::absolute(data_dir(), ec).lexically_normal();
  if (ec) return;
  // A folder named with a trailing separator ends in an empty element; the folder is the same.
  if (!root.has_filename()) root = root.parent_path();
  const fs::path folder = fs::absolute(dir, ec).lexically_normal();
  if (ec) return;
  const auto [r, f] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
  if (r != root.end()) return;  // not below the data folder: the player's own places
  static std::mutex mutex;
  static std::set<fs::path> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(root).second) return;
  }
  remove_stale_temporaries(root);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it.depth() >= 1) it.disable_recursion_pending();
    if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) remove_stale_temporaries(it->path());
  }
}

}  // namespace

std::size_t remove_stale_temporaries(const fs::path& dir) {
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<long> pid = temporary_writer(path_to_utf8(it->path().filename()));
    if (!pid) continue;
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec)) continue;
    const fs::file_time_type written = it->last_write_time(file_ec);
    if (file_ec || !writer_ended(*pid, written)) continue;
    if (fs::remove(it->path(), file_ec)) ++removed;
  }
  return removed;
}

void write_file_atomic(const std::filesystem::path& target, std::string_view content) {
  fs::path dir = target.parent_path();
  if (!dir.empty()) fs::create_directories(dir);
  sweep_data_folder_once(dir.empty() ? fs::current_path() : dir);

  // A name unique to this process and call, so concurrent writers never share a temporary.
  static std::atomic<unsigned> counter{0};
  std::ostringstream suffix;
  suffix << ".tmp-" << current_process_id() << "-" << counter.fetch_add(1);
  fs::path tmp = target;
  tmp += suffix.str();

  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path_to_utf8(tmp));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(tmp, ignored);
      throw std::runtime_error("cannot write " + path_to_utf8(tmp));
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    throw fs::filesystem_error("cannot replace file", target, ec);
  }
}

std::string read_file(const std::filesystem::path& path) {
  // A folder opens as a stream on some systems and then reads as nothing.
  if (std::filesystem::is_directory(path))
    throw std::runtime_error("is a folder: " + path_to_utf8(path));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path_to_utf8(path));
  std::string content;
  // The size the file has now is read in one piece, into memory taken once (catalogue lists run
  // to megabytes; growing the text chunk by chunk would copy them over and over). Whatever the
  // file holds beyond that, or all of it when its size is unknown, is read in chunks after it.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size < content.max_size()) {
    content.resize(static_cast<size_t>(size));
    in.read(content.data(), static_cast<std::streamsize>(size));
    content.resize(static_cast<size_t>(in.gcount()));
  }
  char buf[65536];
  while (in && (in.read(buf, sizeof buf) || in.gcount() > 0)) {
    content.append(buf, static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) throw std::runtime_error("cannot read " + path_to_utf8(path));
  return content;
}

}  // namespace common
