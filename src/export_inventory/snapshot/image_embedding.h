#pragma once
// Image embedding: every image link in the snapshot becomes a data URI holding the image itself,
// so the pages and a saved snapshot load nothing from the network.
//
// An image's file is looked for in the shipped images first (bundled_images/ in the resource
// folder, only read), then in the download cache (cache/images/ in the data folder; files there
// are never refreshed, and the least recently used go once the folder outgrows
// IMAGE_CACHE_MAX_BYTES). Links found in neither are downloaded once, by at most
// IMAGE_DOWNLOAD_WORKERS threads at a time sharing client::SESSION(). Both folders name a link's
// file by the same rule (_image_file_name).
//
// The links come from the catalogue, which this program does not control: they are fetched only
// from public https hosts (client::http_request::public_only; the emulator's own origin is
// allowed by the test setting that points the program at it, client::image_loopback_origin), and
// what they may bring is bounded per image, per export and in the cache. A link whose address may
// not be fetched (client::may_fetch_url: not https, and not that test origin) is not downloaded,
// not counted among the missing ones, and not taken from the download cache either; only a
// shipped image is used for it.

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/progress.h"

namespace export_inventory {

inline constexpr int IMAGE_DOWNLOAD_WORKERS = 24;
inline constexpr long IMAGE_TIMEOUT_S = 15;

// The largest image kept. The biggest pictures the catalogue links (full-HD splash and portrait
// art) weigh a few MiB as PNG; even an uncompressed 1920x1080 RGBA bitmap (8.3 MB) fits twice.
inline constexpr std::size_t IMAGE_MAX_BYTES = std::size_t{16} << 20;
// What the downloads of one export may bring in all. A large locker's first export fetches some
// hundreds of icons and cards of 5-500 kB, tens of MiB together; the cap is several times that
// and still bounds the disk, the memory and the snapshot (which holds every image Base64-encoded).
// Links beyond it stay links this time and are fetched by the next export.
inline constexpr std::size_t IMAGE_EXPORT_MAX_BYTES = std::size_t{256} << 20;
// The most the image cache keeps: after an export's downloads, the least recently used images
// are removed until the folder holds no more. Twice one export's cap, and many times a locker's
// images with months of shop offers.
inline constexpr std::uintmax_t IMAGE_CACHE_MAX_BYTES = std::uintmax_t{512} << 20;

// The bounds of one embedding (the constants above; tests pass smaller ones).
struct image_limits {
  std::size_t per_image = IMAGE_MAX_BYTES;
  std::size_t per_export = IMAGE_EXPORT_MAX_BYTES;
  std::uintmax_t cache = IMAGE_CACHE_MAX_BYTES;
};

// The folder `images` in the response cache's folder (computed per call: the installed settings
// name the folder).
std::filesystem::path image_cache_dir();

// `relative` (UTF-8) below the resource folder, as the application shell finds its own
// resources, so the exporter finds them also when it runs alone. The result need not exist.
std::filesystem::path _bundled_resource_path(std::string_view relative);

// `bundled_images` in the resource folder.
std::filesystem::path bundled_image_dir();

// Whether the whole of `text` is an image link: "http://" or "https://" (any letter case), one
// or more characters none of which is white space (Unicode white space included), then "." and
// png, jpg, jpeg, webp or gif (any letter case) at the very end. So a query or fragment after the
// extension, a blank inside, or an SVG link is no image link.
bool _is_image_link(std::string_view text);

// The lower-cased extension of a link's file: the text after its last ".", cut at the first "?",
// lower-cased; "png" when that is not png, jpg, jpeg, webp or gif.
std::string _image_extension(std::string_view link);

// The media type of a data URI for `extension` (as _image_extension gives it): "image/jpeg" for
// jpg and jpeg, "image/" + extension otherwise.
std::string _image_media_type(std::string_view extension);

// Whether `bytes` begin like an image of one of the embedded formats: the signature of PNG,
// JPEG, GIF (87a or 89a) or WebP (RIFF....WEBP). An error page or a JSON answer sent with status
// 200 is not, and must not be kept: a cached file stands in for the image for good.
bool _is_image_data(std::string_view bytes);

// The SHA-1 of the link's bytes in 40 lower-case hexadecimal digits, ".", the extension.
std::string _image_file_name(std::string_view link);

// The link's file in the download cache and among the shipped images.
std::filesystem::path _image_cache_path(std::string_view link);
std::filesystem::path _bundled_image_path(std::string_view link);

// Makes sure a file for `link` exists: nothing when the shipped or cached file exists; otherwise a
// public_only GET through client::SESSION() (IMAGE_TIMEOUT_S, no extra headers, at most
// IMAGE_MAX_BYTES) whose body, on a status below 400, is written unchanged to the cache file
// (atomically; the folder is created if missing). Returns whether a download was written. A
// request failure (a refused address and an over-size answer included), a status of 400 or more,
// or a body that is not image data (_is_image_data; an empty one included) is ignored (false):
// nothing is written, so the next snapshot tries again. Throws
// std::filesystem::filesystem_error or std::runtime_error when the folder or the file cannot be
// written. Thread-safe for distinct links.
bool _download_image_to_cache(const std::string& link);

// "data:" + media type + ";base64," + Base64 of the link's file (the shipped file when it exists,
// else the cached one); nullopt when there is no file or it cannot be read. Never throws (except
// std::bad_alloc).
std::optional<boost::json::string> _image_to_data_uri(std::string_view link);

// Adds every distinct image link among the text values of `tree` (object keys are not looked at)
// to `found`, in the order first met.
void _collect_image_urls(const boost::json::value& tree, std::vector<std::string>& found);
void _collect_image_urls(const boost::json::object& tree, std::vector<std::string>& found);

// Removes the least recently used images (by modification time, oldest first; the embedding
// renews it on files it uses) from `dir` until its images take at most `max_bytes`. Only files
// named as _image_file_name names them are counted or removed. Returns how many were removed;
// never throws (a file that cannot be removed is left).
std::size_t _prune_image_cache(const std::filesystem::path& dir, std::uintmax_t max_bytes);

// `snapshot` with every text value that equals an image link with a file replaced by its data
// URI; objects keep their keys and member order, arrays their order, everything else stays as it
// is (links without an image too). When links are missing from both folders, reports
// "Lade N neue Bilder herunter (parallel, einmalig)..." through `progress` and downloads them
// first, and afterwards bounds the cache to limits.cache (_prune_image_cache). The downloads run
// as _download_image_to_cache does (each at most limits.per_image) on
// min(IMAGE_DOWNLOAD_WORKERS, missing links) threads, all of them together receiving at most
// limits.per_export bytes (an answer that would pass it is dropped; links after the budget is
// spent are not asked for); when a worker fails, the others still finish their links. Each
// distinct link is read and encoded once. Throws the first download failure (a cache file that
// cannot be written); nothing else except std::bad_alloc.
boost::json::object embed_images_as_data_uris(boost::json::object snapshot,
                                              const common::progress_callback& progress = {},
                                              const image_limits& limits = {});

}  // namespace export_inventory
