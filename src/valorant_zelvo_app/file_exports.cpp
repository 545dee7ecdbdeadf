/*
 * Saves the images, videos, GIFs and JSON texts the page sends to a place the player picks, and
 * opens web links. A single save checks its data, shows a dialog set up from a save_kind and then
 * writes the file; the batch asks for a folder once and decodes and writes its images one after
 * another. A cancelled dialog travels as an empty optional. Failures travel as exceptions up to
 * the public operation, which turns them into an error record or, for the raw Base64 saves, into
 * null.
 */
#include "valorant_zelvo_app/file_exports.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "common/encoding.h"
#include "common/error_boundary.h"
#include "common/paths.h"
#include "valorant_zelvo_app/platform/browser.h"
#include "valorant_zelvo_app/platform/dialogs.h"

namespace valorant_zelvo_app {

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// Stands in when no base name is given and when the given one leaves no usable file name.
constexpr const char* DEFAULT_BATCH_BASE = "valorant-zelvo";

// One single-file save: its dialog settings and default name.
struct save_kind {
  const char* title;
  // Appended to the home directory to form the folder the dialog starts in.
  const char* home_subfolder;
  const char* default_name;
  const char* extension;
  const char* type_label;
  const char* type_pattern;
};

constexpr save_kind IMAGE{"Bild speichern", "Desktop",  "mein-valorant-zelvo.png",
                          ".png",           "PNG Bild", "*.png"};
constexpr save_kind WALLPAPER{
    "Wallpaper speichern", "Pictures", "valorant-zelvo-wallpaper.png", ".png", "PNG Bild", "*.png"};
constexpr save_kind VIDEO{"Video speichern", "Videos",     "valorant-zelvo-wallpaper.webm",
                          ".webm",           "WebM Video", "*.webm"};
constexpr save_kind GIF{"GIF speichern", "Pictures",      "valorant-zelvo-wallpaper.gif",
                        ".gif",          "GIF Animation", "*.gif"};
constexpr save_kind JSON_FILE{"JSON speichern", "Desktop",    "mein-valorant-zelvo.json",
                              ".json",          "JSON Datei", "*.json"};

// Refuses only an absent text; an empty one passes. The result refers into the caller's optional,
// so that optional must outlive its use.
const std::string& require_text(const opt_text& value, const char* what) {
  if (!value) throw std::invalid_argument(std::string(what) + " fehlt oder ist kein Text");
  return *value;
}

std::optional<fs::path> ask_save_path(const save_kind& kind, const opt_text& suggested) {
  platform::save_dialog_options o;
  o.title = kind.title;
  o.initial_dir = common::home_dir() / kind.home_subfolder;
  // An empty suggestion counts as none and gives way to the kind's default name.
  o.initial_file = suggested && !suggested->empty() ? *suggested : kind.default_name;
  o.default_extension = kind.extension;
  o.file_type_label = kind.type_label;
  o.file_type_pattern = kind.type_pattern;
  return platform::ask_save_path(o);
}

// Writes `content` to `target`, replacing the file. The player chose this place, so it is
// written in place: a link is written through, and the file keeps its permissions.
void write_file(const fs::path& target, std::string_view content, bool text_mode) {
  std::ios::openmode mode = std::ios::out | std::ios::trunc;
  // In text mode Windows writes each \n as \r\n, which suits JSON but would corrupt image and
  // video data.
  if (!text_mode) mode |= std::ios::binary;
  // A successful call does not reset errno, so an older error could otherwise be reported as the
  // reason for this one.
  errno = 0;
  std::ofstream out(target, mode);
  if (out) out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes what is still buffered, so a full disk may show only here. Left to the
  // destructor, that failure would go unnoticed.
  if (out) out.close();
  if (!out) {
    // The stream can fail without setting errno; the general word then replaces a system message.
    std::string why = errno != 0 ? std::generic_category().message(errno) : "Schreibfehler";
    throw std::runtime_error(common::path_to_utf8(target) + ": " + why);
  }
}

// The single saves share this flow: decode first (no dialog for bad input), then ask, then
// write. nullopt: cancelled.
std::optional<fs::path> save_bytes(const save_kind& kind, const std::string& bytes,
                                   const opt_text& suggested, bool text_mode = false) {
  std::optional<fs::path> target = ask_save_path(kind, suggested);
  if (!target) return std::nullopt;
  write_file(*target, bytes, text_mode);
  return target;
}

// On success the page gets the bare path as a string. Cancelling and every failure both give null,
// with no description, unlike the record-returning saves.
json::value save_raw_base64(const save_kind& kind, const opt_text& b64, const opt_text& suggested) {
  try {
    std::string bytes = _decode_base64(require_text(b64, "b64_data"));
    std::optional<fs::path> path = save_bytes(kind, bytes, suggested);
    if (!path) return nullptr;
    return json::value(common::path_to_utf8(*path));
  } catch (...) {
    return nullptr;
  }
}

// The records differ by key: cancelled here, success with a path in saved(), error in error().
json::object cancelled() {
  json::object out;
  out["cancelled"] = true;
  return out;
}

json::object saved(const fs::path& path) {
  json::object out;
  out["success"] = true;
  out["path"] = common::path_to_utf8(path);
  return out;
}

json::object error(const std::string& prefix, const std::string& description) {
  json::object out;
  out["error"] = prefix + description;
  return out;
}

}  // namespace

std::string _decode_base64(std::string_view b64) {
  std::optional<std::string> bytes = common::base64_decode(b64);
  if (!bytes) throw std::invalid_argument("ungültige Base64-Daten");
  // The optional is dereferenced as an lvalue, so without the move the decoded bytes would be
  // copied.
  return std::move(*bytes);
}

std::string _decode_data_url(std::string_view data_url) {
  // The first comma ends the header: "data:image/png;base64,AAAA" leaves AAAA to decode. The
  // header itself is not examined.
  size_t comma = data_url.find(',');
  if (comma == std::string_view::npos) throw std::invalid_argument("Daten-URI ohne Komma");
  return _decode_base64(data_url.substr(comma + 1));
}

std::string _plain_file_name(std::string_view base_filename) {
  // Both separators count on every platform, so "a/b\c" gives c. A trailing separator leaves
  // nothing, and the default name is used.
  size_t sep = base_filename.find_last_of("/\\");
  std::string_view last =
      sep == std::string_view::npos ? base_filename : base_filename.substr(sep + 1);
  // filename() also drops a drive ("C:name" on Windows).
  std::string name = common::path_to_utf8(common::path_from_utf8(last).filename());
  // These names cannot serve as a file name: the dots stand for directories, and a NUL would end
  // the name early in system calls.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
    return DEFAULT_BATCH_BASE;
  }
  return name;
}

json::object save_image(const opt_text& data_url) {
  constexpr const char* PREFIX = "Bild konnte nicht gespeichert werden: ";
  try {
    std::string bytes = _decode_data_url(require_text(data_url, "data_url"));
    // The page cannot suggest a name here, so the dialog always offers the one from IMAGE.
    std::optional<fs::path> path = save_bytes(IMAGE, bytes, std::nullopt);
    return path ? saved(*path) : cancelled();
  } catch (...) {
    return error(PREFIX, common::current_error_description());
  }
}

json::value zelvo_save_wallpaper(const opt_text& b64_data, const opt_text& suggested_filename) {
  return save_raw_base64(WALLPAPER, b64_data, suggested_filename);
}

json::value zelvo_save_video(const opt_text& b64_data, const opt_text& suggested_filename) {
  return save_raw_base64(VIDEO, b64_data, suggested_filename);
}

json::value zelvo_save_gif(const opt_text& b64_data, const opt_text& suggested_filename) {
  return save_raw_base64(GIF, b64_data, suggested_filename);
}

json::object save_json(const opt_text& json_text, const opt_text& suggested_filename) {
  constexpr const char* PREFIX = "Datei konnte nicht gespeichert werden: ";
  try {
    const std::string& text = require_text(json_text, "json_text");
    // The text is written as received, without being parsed as JSON; true selects text mode.
    std::optional<fs::path> path = save_bytes(JSON_FILE, text, suggested_filename, true);
    return path ? saved(*path) : cancelled();
  } catch (...) {
    return error(PREFIX, common::current_error_description());
  }
}

json::object save_images_batch(const json::value& data_urls, const opt_text& base_filename) {
  constexpr const char* PREFIX = "Bilder konnten nicht gespeichert werden: ";
  try {
    // Thrown inside the try, so it becomes an error record, and before any dialog opens.
    if (!data_urls.is_array()) throw std::invalid_argument("data_urls ist keine Liste");
    std::string base = base_filename ? _plain_file_name(*base_filename) : DEFAULT_BATCH_BASE;

    platform::folder_dialog_options o;
    o.title = "Ordner für die Bilder wählen";
    o.initial_dir = common::home_dir() / "Desktop";
    std::optional<fs::path> folder = platform::ask_folder(o);
    if (!folder) return cancelled();

    int64_t count = 0;
    // Each image is decoded and written before the next is looked at. If the third entry is bad,
    // the answer is an error while the first two files are already in the folder. An empty list
    // succeeds with count 0.
    for (const json::value& item : data_urls.get_array()) {
      if (!item.is_string()) throw std::invalid_argument("Eintrag ist kein Text");
      std::string bytes = _decode_data_url(item.get_string());
      // Numbers start at 1, so the default base gives valorant-zelvo-1.png first. A file that
      // already has such a name is replaced by write_file.
      std::string name = base + "-" + std::to_string(count + 1) + ".png";
      write_file(*folder / common::path_from_utf8(name), bytes, false);
      // Raised only after the write succeeded, so the reported count equals the files written.
      ++count;
    }
    json::object out;
    out["success"] = true;
    out["count"] = count;
    out["folder"] = common::path_to_utf8(*folder);
    return out;
  } catch (...) {
    return error(PREFIX, common::current_error_description());
  }
}

json::object open_link(const opt_text& url) {
  // A missing address becomes an empty text and goes through the same check as any other.
  std::string address = url.value_or("");
  // The check comes first, so the browser is only asked for a text that passed as a web address. A
  // refusal has its own fixed message instead of the prefix used for failures while opening.
  if (!platform::is_web_address(address)) {
    json::object out;
    out["error"] = "Ungültiger Link.";
    return out;
  }
  try {
    platform::open_in_browser(address);
    json::object out;
    out["success"] = true;
    return out;
  } catch (...) {
    return error("Link konnte nicht geöffnet werden: ", common::current_error_description());
  }
}

}  // namespace valorant_zelvo_app
