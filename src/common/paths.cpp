#include "common/paths.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace common {

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_to_utf8(const std::filesystem::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::filesystem::path data_dir() {
  // env_or_empty gives UTF-8 on every system; the path takes it as such.
  const std::string own = env_or_empty("ZELVO_DATA_DIR");
  if (!own.empty()) return path_from_utf8(own);
  return home_dir() / ".valorant-zelvo";
}

std::filesystem::path lockfile_path() {
  std::filesystem::path base = local_app_data_dir();
  return base / "Riot Games" / "Riot Client" / "Config" / "lockfile";
}

void write_file_atomic(const std::filesystem::path& target, std::string_view content) {
  namespace fs = std::filesystem;
  fs::path dir = target.parent_path();
  if (!dir.empty()) fs::create_directories(dir);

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
