// The floor of the warm export: the least work any exporter of the same snapshot has to do.
//
//   zelvo_export_floor MANIFEST
//
// MANIFEST lists, one per line, "json PATH" for every JSON text the warm export reads (its cache
// files and the saved answers of the services) and "image COUNT PATH" for every image it embeds
// (COUNT: how many times the snapshot embeds it). Each JSON file is read and parsed with
// Boost.JSON; each image file is read once and Base64-encoded COUNT times. Nothing is written.
// Prints "<json files> <json bytes> <images encoded> <Base64 bytes>" on standard output; exit
// status 1 when a file cannot be read or parsed, 2 for a usage error.

#include <boost/json.hpp>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/encoding.h"

namespace {

bool read_whole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  out.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(out.size())));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zelvo_export_floor MANIFEST\n";
    return 2;
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  int64_t json_files = 0, json_bytes = 0, images = 0, base64_bytes = 0;
  std::string line, bytes, encoded;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "json") {
      std::string path;
      std::getline(fields >> std::ws, path);
      boost::system::error_code ec;
      if (!read_whole(path, bytes)) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
      }
      const boost::json::value v = boost::json::parse(bytes, ec);
      if (ec) {
        std::cerr << "not JSON: " << path << "\n";
        return 1;
      }
      ++json_files;
      json_bytes += static_cast<int64_t>(bytes.size());
    } else if (kind == "image") {
      int64_t count = 0;
      std::string path;
      fields >> count;
      std::getline(fields >> std::ws, path);
      if (!read_whole(path, bytes)) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
      }
      for (int64_t i = 0; i < count; ++i) {
        encoded.resize(common::base64_length(bytes.size()));
        common::base64_encode_to(bytes, encoded.data());
        base64_bytes += static_cast<int64_t>(encoded.size());
        ++images;
      }
    }
  }
  std::cout << json_files << " " << json_bytes << " " << images << " " << base64_bytes << "\n";
  return 0;
}
