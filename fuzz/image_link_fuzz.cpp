// libFuzzer target: the image-link test of the image embedding (export_inventory::_is_image_link)
// and the naming of a link's file (_image_extension, _image_file_name, _image_cache_path).
//
// The input is tested as a link itself and, when it parses as JSON, as a tree whose links are
// collected as the snapshot does. An accepted link starts with http:// or https://, holds no
// white space and ends with a known image extension; every link's file is a SHA-1 name with a
// known extension directly inside the image cache, whatever the link holds ("..", "/", NUL).
// The address guard reads the same text: without the test origin only an https link may be
// fetched, and no address it reads is both loopback and public.
// A violation, an exception, a crash or a sanitizer report is a finding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/address_guard.h"
#include "common/json.h"
#include "common/paths.h"
#include "export_inventory/snapshot/image_embedding.h"
#include "scratch_dir.h"

namespace {

namespace ei = export_inventory;

constexpr std::array<std::string_view, 5> EXTENSIONS{"png", "jpg", "jpeg", "webp", "gif"};

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool known_extension(std::string_view ext) {
  for (std::string_view e : EXTENSIONS) {
    if (e == ext) return true;
  }
  return false;
}

std::filesystem::path g_cache_dir;

void check_link(std::string_view text) {
  const std::string low = lowered(text);
  if (ei::_is_image_link(text)) {
    if (!low.starts_with("http://") && !low.starts_with("https://")) __builtin_trap();
    for (char c : text) {
      if ((c >= 0x09 && c <= 0x0D) || c == ' ') __builtin_trap();
    }
    const std::size_t dot = low.rfind('.');
    if (dot == std::string::npos || !known_extension(std::string_view(low).substr(dot + 1))) {
      __builtin_trap();
    }
  }
  const std::string ext = ei::_image_extension(text);
  if (!known_extension(ext)) __builtin_trap();
  const std::string media = ei::_image_media_type(ext);
  if (!media.starts_with("image/")) __builtin_trap();
  const std::string file = ei::_image_file_name(text);
  if (file.size() != 41 + ext.size() || file.substr(41) != ext || file[40] != '.') __builtin_trap();
  for (std::size_t i = 0; i < 40; ++i) {
    const char c = file[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
  }
  const std::filesystem::path cached = ei::_image_cache_path(text);
  if (cached.parent_path() != g_cache_dir || cached.filename() != file) __builtin_trap();

  if (client::may_fetch_url(text, "") && !client::url_origin(text).starts_with("https://"))
    __builtin_trap();
  if (const auto ip = client::parse_ip_address(text)) {
    if (client::is_loopback_address(*ip) && client::is_public_address(*ip)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Only names are computed below; nothing is read or written there.
  zelvo_fuzz::use_data_dir("/nonexistent/zelvo-fuzz-data");
  g_cache_dir = ei::image_cache_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_link(text);

  std::optional<boost::json::value> tree = common::try_parse_json(text);
  if (!tree) return 0;
  std::vector<std::string> found;
  ei::_collect_image_urls(*tree, found);
  std::unordered_set<std::string> distinct;
  for (const std::string& link : found) {
    if (!ei::_is_image_link(link) || !distinct.insert(link).second) __builtin_trap();
    check_link(link);
  }
  if (tree->is_object()) {
    std::vector<std::string> from_object;
    ei::_collect_image_urls(tree->get_object(), from_object);
    if (from_object != found) __builtin_trap();
  }
  return 0;
}
