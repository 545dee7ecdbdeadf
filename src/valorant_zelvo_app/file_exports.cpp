#include "valorant_zelvo_app/file_exports.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "common/encoding.h"
#include "common/error_boundary.h"
#include "common/paths.h"
#include "common/text.h"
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
  // A page proposes only a name: no folder of its choosing, no way out of the chosen one.
  o.initial_file = _safe_file_name(suggested.value_or(""), kind.default_name);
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

namespace {

// The length of the UTF-8 sequence at `pos` when it is a valid one (no overlong form, no
// surrogate, nothing above U+10FFFF), else 0.
std::size_t utf8_sequence(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) return 1;
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (pos + n > s.size()) return 0;
  if (at(1) < lo || at(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return n;
}

bool kept_in_name(std::string_view sequence) {
  if (sequence.size() == 1) {
    const auto c = static_cast<unsigned char>(sequence[0]);
    return c >= 0x20 && c != 0x7F &&
           std::string_view("<>\"|?*").find(sequence[0]) == std::string_view::npos;
  }
  // C1 control characters, U+0080..U+009F.
  return !(sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) < 0xA0);
}

std::string_view trim_blanks_and_dots(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '.')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.remove_suffix(1);
  return s;
}

// The longest prefix of `s` of at most `n` bytes that ends between two UTF-8 sequences.
std::string_view utf8_prefix(std::string_view s, std::size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// Windows opens the device instead of a file for these names, whatever the extension.
bool reserved_on_windows(std::string_view name) {
  std::string stem = common::to_lower_ascii(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0))
    return false;
  const std::string_view digit = std::string_view(stem).substr(3);
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" ||
         digit == "\xc2\xb2" || digit == "\xc2\xb3";
}

}  // namespace

std::string _safe_file_name(std::string_view suggestion, std::string_view fallback) {
  const std::size_t sep = suggestion.find_last_of("/\\:");
  const std::string_view last =
      sep == std::string_view::npos ? suggestion : suggestion.substr(sep + 1);
  std::string cleaned;
  for (std::size_t pos = 0; pos < last.size();) {
    const std::size_t n = utf8_sequence(last, pos);
    if (n == 0) {
      ++pos;  // not UTF-8: left out
      continue;
    }
    const std::string_view sequence = last.substr(pos, n);
    if (kept_in_name(sequence)) cleaned.append(sequence);
    pos += n;
  }
  std::string_view name = trim_blanks_and_dots(cleaned);
  std::string out(name);
  if (out.size() > MAX_FILE_NAME_BYTES) {
    const std::size_t dot = name.rfind('.');
    const std::string_view extension =
        dot != std::string_view::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    const std::string_view stem = trim_blanks_and_dots(utf8_prefix(
        name.substr(0, name.size() - extension.size()), MAX_FILE_NAME_BYTES - extension.size()));
    out = stem.empty() ? std::string() : std::string(stem) + std::string(extension);
  }
  if (out.empty() || reserved_on_windows(out)) return std::string(fallback);
  return out;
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
    if (!data_urls.is_array()) throw std::invalid_argument("data_urls ist keine Liste");
    std::string base = _safe_file_name(base_filename.value_or(""), DEFAULT_BATCH_BASE);

    platform::folder_dialog_options o;
    o.title = "Ordner für die Bilder wählen";
    o.initial_dir = common::home_dir() / "Desktop";
    std::optional<fs::path> folder = platform::ask_folder(o);
    if (!folder) return cancelled();

    int64_t count = 0;
    for (const json::value& item : data_urls.get_array()) {
      if (!item.is_string()) throw std::invalid_argument("Eintrag ist kein Text");
      std::string bytes = _decode_data_url(item.get_string());
      std::string name = base + "-" + std::to_string(count + 1) + ".png";
      write_file(*folder / common::path_from_utf8(name), bytes, false);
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
