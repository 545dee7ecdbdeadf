#include "export_inventory/snapshot/image_embedding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "client/address_guard.h"
#include "client/http_session.h"
#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/encoding.h"
#include "common/errors.h"
#include "common/paths.h"
#include "export_inventory/catalogue/id_lookup.h"

namespace export_inventory {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Entries must be in lower case without the dot, since both _is_image_link and _image_extension
// compare them with lowered text.
constexpr std::array<std::string_view, 5> IMAGE_EXTENSIONS = {"png", "jpg", "jpeg", "webp", "gif"};

// Changes ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `s` is lowered, so `prefix` must already be in lower case; a capital in it could never
// match.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(s[i]) != prefix[i]) return false;
  }
  return true;
}

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         starts_with_nocase(s.substr(s.size() - suffix.size()), suffix);
}

// Whether a white space character begins at `pos`: the set a Unicode-aware "\s" matches, that is
// ASCII \t \n \v \f \r, U+001C..U+001F, the blank, and U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 in UTF-8.
bool space_at(std::string_view s, std::size_t pos) {
  // `pos` must be below s.size(), because the first byte is read before any length is checked.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = byte(0);
  if ((b0 >= 0x09 && b0 <= 0x0D) || (b0 >= 0x1C && b0 <= 0x20)) return true;
  // Continuation bytes (0x80..0xBF) end here too, which lets the caller test every byte position
  // without first finding where characters begin.
  if (b0 < 0xC2) return false;
  if (b0 == 0xC2) return left >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0);
  // The remaining candidates take three bytes, so a sequence cut off by the end of the text is no
  // white space and is not read past its end.
  if (left < 3) return false;
  const unsigned char b1 = byte(1), b2 = byte(2);
  if (b0 == 0xE1) return b1 == 0x9A && b2 == 0x80;
  // U+2003, for example, is E2 80 83 and falls in the first range; U+205F is E2 81 9F and is left
  // to the next test.
  if (b0 == 0xE2 && b1 == 0x80)
    return (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;
  if (b0 == 0xE2) return b1 == 0x81 && b2 == 0x9F;
  return b0 == 0xE3 && b1 == 0x80 && b2 == 0x80;
}

// Distinct image links in the order first met, with the number of text values equal to each.
struct link_census {
  std::vector<std::string> order;
  // The transparent hash and comparison allow lookups by string_view, without building a
  // std::string for each text value in the tree.
  std::unordered_map<std::string, std::size_t, text_hash, std::equal_to<>> uses;

  void visit(const json::value& node) {
    switch (node.kind()) {
      case json::kind::object:
        for (const auto& member : node.get_object()) visit(member.value());
        break;
      case json::kind::array:
        for (const json::value& element : node.get_array()) visit(element);
        break;
      case json::kind::string: {
        const std::string_view text = node.get_string();
        // Looking in the map first spares repeated links the full link test. It also means that
        // links entered beforehand are counted but do not appear in `order`.
        if (auto it = uses.find(text); it != uses.end()) {
          ++it->second;
        } else if (_is_image_link(text)) {
          uses.emplace(std::string(text), 1);
          order.emplace_back(text);
        }
        break;
      }
      default:
        break;
    }
  }
};

struct embedded_image {
  json::string uri;
  // Starts as the census count and must equal the number of places replace will meet. If it were
  // too low, the entry would be erased early and the remaining places would keep their link.
  std::size_t uses_left;
};
using embedded_map = std::unordered_map<std::string, embedded_image, text_hash, std::equal_to<>>;

// Each link's data URI is copied into all its places but the last, which takes it over, so the
// encoded images are held once while the snapshot grows.
void replace(json::value& node, embedded_map& images) {
  switch (node.kind()) {
    case json::kind::object:
      for (auto& member : node.get_object()) replace(member.value(), images);
      break;
    case json::kind::array:
      for (json::value& element : node.get_array()) replace(element, images);
      break;
    case json::kind::string: {
      auto it = images.find(std::string_view(node.get_string()));
      if (it == images.end()) break;
      embedded_image& image = it->second;
      // With three uses the count goes 3 to 2 and 2 to 1, each time with a copy, then 1 to 0,
      // where the URI is moved.
      if (--image.uses_left == 0) {
        // The URI is taken out before the erase, which destroys the entry that `image` refers to.
        json::string uri = std::move(image.uri);
        images.erase(it);
        node.get_string() = std::move(uri);
      } else {
        node.get_string() = image.uri;
      }
      break;
    }
    default:
      break;
  }
}

bool file_exists(const fs::path& path) {
  // With the error_code overload a path that cannot be examined counts as missing instead of
  // throwing. A folder of that name does not count as a file either.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The two places of one link's file. The folders are looked up once per embedding, the file
// name (a SHA-1) once per link.
// `fetchable`: whether the link's address may be fetched at all (client::may_fetch_url). A link
// that may not is neither downloaded nor taken from the download cache, where an older version
// of this program may have left what such a link once brought; a shipped image is ours and used.
struct image_files {
  fs::path shipped;
  fs::path cached;
  bool fetchable = true;

  image_files(std::string_view link, const fs::path& shipped_dir, const fs::path& cache_dir,
              const std::string& loopback_origin)
      : fetchable(client::may_fetch_url(link, loopback_origin)) {
    const fs::path name = _image_file_name(link);
    shipped = shipped_dir / name;
    cached = cache_dir / name;
  }
  explicit image_files(std::string_view link)
      : image_files(link, bundled_image_dir(), image_cache_dir(), client::image_loopback_origin()) {
  }

  bool exist() const { return file_exists(shipped) || file_exists(cached); }
};

// What every download of one embedding shares: its bounds, its byte budget and the one loopback
// origin the test setting allows.
struct download_rules {
  std::size_t per_image = IMAGE_MAX_BYTES;
  client::byte_budget* budget = nullptr;
  std::string loopback_origin = client::image_loopback_origin();
};

bool download(const std::string& link, const image_files& files, const download_rules& rules) {
  if (files.exist() || !files.fetchable) return false;
  if (rules.budget && rules.budget->left() == 0) return false;  // spent: next export's turn
  client::http_request req;
  req.url = link;
  req.timeout_s = IMAGE_TIMEOUT_S;
  req.public_only = true;
  req.allowed_loopback_origin = rules.loopback_origin;
  req.max_answer_bytes = rules.per_image;
  req.budget = rules.budget;
  client::http_response answer;
  try {
    answer = client::SESSION().request(req);
  } catch (const common::RequestError&) {
    return false;  // the link stays a link
  }
  // Only image data is kept: an empty answer or an error page sent with status 200 would stand in
  // for the image for good.
  if (answer.status >= 400 || !_is_image_data(answer.body)) return false;
  common::write_file_atomic(files.cached, answer.body);
  return true;
}

// A cached image in use counts as new again for the cache's bound; renewed at most once a day so
// a warm export costs no write per image.
constexpr auto RENEW_AFTER = std::chrono::hours(24);

void renew(const fs::path& cached) {
  std::error_code ec;
  const auto written = fs::last_write_time(cached, ec);
  if (ec) return;
  const auto now = fs::file_time_type::clock::now();
  if (now - written > RENEW_AFTER) fs::last_write_time(cached, now, ec);
}

std::optional<json::string> data_uri(std::string_view link, const image_files& files) {
  const bool shipped = file_exists(files.shipped);
  if (!shipped && !files.fetchable) return std::nullopt;
  const fs::path& file = shipped ? files.shipped : files.cached;
  std::string bytes;
  try {
    bytes = common::read_file(file);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  if (!shipped) renew(file);
  const std::string extension = _image_extension(link);
  const std::string media_type = _image_media_type(extension);
  const std::size_t encoded = common::base64_length(bytes.size());
  json::string uri;
  uri.reserve(5 + media_type.size() + 8 + encoded);
  uri.append("data:");
  uri.append(media_type);
  uri.append(";base64,");
  common::base64_encode_to(bytes, uri.data() + uri.size());
  uri.grow(encoded);
  return uri;
}

void download_all(const std::vector<std::string>& links, const std::vector<image_files>& files,
                  const image_limits& limits) {
  client::byte_budget budget(limits.per_export);
  download_rules rules;
  rules.per_image = limits.per_image;
  rules.budget = &budget;
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < links.size(); i = next.fetch_add(1)) {
      try {
        download(links[i], files[i], rules);
      } catch (...) {
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  const std::size_t wanted =
      std::min(links.size(), static_cast<std::size_t>(IMAGE_DOWNLOAD_WORKERS));
  std::vector<std::thread> workers;
  workers.reserve(wanted);
  for (std::size_t i = 0; i < wanted; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads than wanted: those started take the remaining links
    }
  }
  if (workers.empty()) work();
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

fs::path image_cache_dir() { return client::cache_dir() / "images"; }

fs::path _bundled_resource_path(std::string_view relative) {
  return common::resource_dir() / common::path_from_utf8(relative);
}

fs::path bundled_image_dir() { return _bundled_resource_path("bundled_images"); }

bool _is_image_link(std::string_view text) {
  std::size_t scheme;
  if (starts_with_nocase(text, "http://")) {
    scheme = 7;
  } else if (starts_with_nocase(text, "https://")) {
    scheme = 8;
  } else {
    return false;
  }
  const std::string_view rest = text.substr(scheme);
  const auto ext =
      std::find_if(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), [&](std::string_view e) {
        return rest.size() >= e.size() + 2 && rest[rest.size() - e.size() - 1] == '.' &&
               ends_with_nocase(rest, e);
      });
  if (ext == IMAGE_EXTENSIONS.end()) return false;
  // The scan of the whole text comes last, so texts with another scheme or ending do not pay for
  // it.
  for (std::size_t pos = 0; pos < rest.size(); ++pos) {
    if (space_at(rest, pos)) return false;
  }
  return true;
}

std::string _image_extension(std::string_view link) {
  // The last dot may lie in the query: "a.png?v=1" gives "png?v=1" and then "png", but
  // "a.JPG?v=1.2" gives "2" and falls back to "png".
  const std::size_t dot = link.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : link.substr(dot + 1);
  ext = ext.substr(0, ext.find('?'));
  std::string lowered(ext);
  for (char& c : lowered) c = lower(c);
  if (std::find(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), lowered) ==
      IMAGE_EXTENSIONS.end())
    return "png";
  return lowered;
}

std::string _image_media_type(std::string_view extension) {
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  return "image/" + std::string(extension);
}

bool _is_image_data(std::string_view bytes) {
  using namespace std::string_view_literals;
  // `at` serves WebP, whose "WEBP" mark stands at offset 8, behind "RIFF" and a four-byte size
  // that varies from file to file.
  auto begins = [&](std::string_view signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() && bytes.substr(at, signature.size()) == signature;
  };
  return begins("\x89PNG\r\n\x1a\n"sv) || begins("\xff\xd8\xff"sv) || begins("GIF87a"sv) ||
         begins("GIF89a"sv) || (begins("RIFF"sv) && begins("WEBP"sv, 8));
}

std::string _image_file_name(std::string_view link) {
  // The link is hashed as written, so two links that differ only in letter case get separate
  // files.
  return common::sha1_hex(link) + "." + _image_extension(link);
}

fs::path _image_cache_path(std::string_view link) {
  return image_cache_dir() / _image_file_name(link);
}

fs::path _bundled_image_path(std::string_view link) {
  return bundled_image_dir() / _image_file_name(link);
}

bool _download_image_to_cache(const std::string& link) {
  return download(link, image_files(link), download_rules{});
}

std::optional<json::string> _image_to_data_uri(std::string_view link) {
  return data_uri(link, image_files(link));
}

void _collect_image_urls(const json::value& tree, std::vector<std::string>& found) {
  link_census census;
  // Links the caller already has are entered with count 0, so visit finds them in the map and does
  // not add them to `found` again.
  for (const std::string& link : found) census.uses.emplace(link, 0);
  census.visit(tree);
  found.insert(found.end(), std::make_move_iterator(census.order.begin()),
               std::make_move_iterator(census.order.end()));
}

void _collect_image_urls(const json::object& tree, std::vector<std::string>& found) {
  link_census census;
  for (const std::string& link : found) census.uses.emplace(link, 0);
  // Walks the members directly, because wrapping the object in a json::value would mean copying
  // the tree.
  for (const auto& member : tree) census.visit(member.value());
  found.insert(found.end(), std::make_move_iterator(census.order.begin()),
               std::make_move_iterator(census.order.end()));
}

std::size_t _prune_image_cache(const fs::path& dir, std::uintmax_t max_bytes) {
  struct cached_image {
    fs::file_time_type written;
    std::string name;
    std::uintmax_t size;
  };
  std::vector<cached_image> images;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = common::path_to_utf8(it->path().filename());
    // Only our own image files: 40 hexadecimal digits, ".", an image extension. Temporaries of
    // a writer still at work and anything else are left alone.
    const std::size_t dot = name.find('.');
    if (dot != 40 || std::find(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(),
                               std::string_view(name).substr(41)) == IMAGE_EXTENSIONS.end())
      continue;
    if (!std::all_of(name.begin(), name.begin() + 40,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      continue;
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec)) continue;
    const std::uintmax_t size = it->file_size(file_ec);
    if (file_ec) continue;
    const fs::file_time_type written = it->last_write_time(file_ec);
    if (file_ec) continue;
    images.push_back({written, name, size});
    total += size;
  }
  if (total <= max_bytes) return 0;
  std::sort(images.begin(), images.end(), [](const cached_image& a, const cached_image& b) {
    return a.written != b.written ? a.written < b.written : a.name < b.name;
  });
  std::size_t removed = 0;
  for (const cached_image& image : images) {
    if (total <= max_bytes) break;
    std::error_code remove_ec;
    if (fs::remove(dir / image.name, remove_ec)) {
      total -= image.size;
      ++removed;
    }
  }
  return removed;
}

json::object embed_images_as_data_uris(json::object snapshot,
                                       const common::progress_callback& progress,
                                       const image_limits& limits) {
  link_census census;
  for (const auto& member : snapshot) census.visit(member.value());
  if (census.order.empty()) return snapshot;

  const fs::path shipped_dir = bundled_image_dir();
  const fs::path cache_dir = image_cache_dir();
  const std::string loopback_origin = client::image_loopback_origin();
  std::vector<image_files> files;
  files.reserve(census.order.size());
  std::vector<std::string> missing;
  std::vector<image_files> missing_files;
  for (const std::string& link : census.order) {
    files.emplace_back(link, shipped_dir, cache_dir, loopback_origin);
    if (!files.back().exist() && files.back().fetchable) {
      missing.push_back(link);
      missing_files.push_back(files.back());
    }
  }
  if (!missing.empty()) {
    common::report(progress, "Lade " + std::to_string(missing.size()) +
                                 " neue Bilder herunter (parallel, einmalig)...");
    download_all(missing, missing_files, limits);
  }

  embedded_map images;
  images.reserve(census.order.size());
  for (std::size_t i = 0; i < census.order.size(); ++i) {
    const std::string& link = census.order[i];
    if (std::optional<json::string> uri = data_uri(link, files[i])) {
      images.emplace(link, embedded_image{std::move(*uri), census.uses.find(link)->second});
    }
  }
  // Only downloads grow the cache; its bound is kept once this export has read its images.
  if (!missing.empty()) _prune_image_cache(cache_dir, limits.cache);
  if (images.empty()) return snapshot;
  for (auto& member : snapshot) replace(member.value(), images);
  return snapshot;
}

}  // namespace export_inventory
