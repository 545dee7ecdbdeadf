#pragma once
// The file exports of the pages and the opening of links. Each operation asks the user for a
// place with a dialog (platform/dialogs.h), writes the file and answers with a small result;
// none of them throws.
//
// Inputs arrive from the bridge: a text argument that was missing, null or not a text at all is
// passed as nullopt.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace valorant_zelvo_app {

using opt_text = std::optional<std::string>;

// The bytes of a data URI: everything after its first "," decoded as standard Base64 (the part
// before the comma is not looked at). Throws std::invalid_argument without a comma or with
// Base64 that cannot be decoded.
std::string _decode_data_url(std::string_view data_url);

// Raw Base64 decoded. Throws std::invalid_argument when it cannot be decoded.
std::string _decode_base64(std::string_view b64);

// The longest file name taken from a page (UTF-8 bytes): room for the folder within the 260
// characters many Windows programs still allow a whole path, and far above the pages' own names.
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 120;

// A file name a page proposes, made safe to offer in a dialog or to write in a chosen folder:
// only the part after the last "/", "\" or ":" (so no folder and no drive of either system),
// without control characters (C0, DEL, C1), the characters Windows forbids in names (< > " | ? *)
// and bytes that are not UTF-8, without leading or trailing blanks and dots, cut to
// MAX_FILE_NAME_BYTES (keeping an extension of up to 16 bytes). `fallback` when nothing is left
// or the name is one Windows reserves for a device (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with any
// extension, in any letter case).
std::string _safe_file_name(std::string_view suggestion, std::string_view fallback);

// Data URI → PNG file. {"cancelled": true} | {"success": true, "path"} |
// {"error": "Bild konnte nicht gespeichert werden: " + description}. An input that cannot be
// decoded fails before any dialog.
boost::json::object save_image(const opt_text& data_url);

// Raw Base64 → PNG / WebM / GIF file. The saved path as a text, or null when cancelled or on any
// failure. The suggested file name is proposed as _safe_file_name makes it, with the operation's
// default for a missing, empty or unusable one.
boost::json::value zelvo_save_wallpaper(const opt_text& b64_data,
                                        const opt_text& suggested_filename);
boost::json::value zelvo_save_video(const opt_text& b64_data, const opt_text& suggested_filename);
boost::json::value zelvo_save_gif(const opt_text& b64_data, const opt_text& suggested_filename);

// Text → UTF-8 file in text mode (line feeds become CR LF on Windows).
// {"cancelled": true} | {"success": true, "path"} |
// {"error": "Datei konnte nicht gespeichert werden: " + description}.
boost::json::object save_json(const opt_text& json_text, const opt_text& suggested_filename);

// An array of data URIs → "{base}-{i}.png" (i from 1) in a chosen folder, replacing existing
// files; `base` is _safe_file_name of base_filename (default "valorant-zelvo").
// {"cancelled": true} | {"success": true, "count", "folder"} |
// {"error": "Bilder konnten nicht gespeichert werden: " + description}. A failing element ends
// the loop; the files written before it stay.
boost::json::object save_images_batch(const boost::json::value& data_urls,
                                      const opt_text& base_filename);

// Opens an http or https address (scheme compared case-insensitively) in the default browser.
// {"success": true} | {"error": "Ungültiger Link."} for any other address (null counts as
// empty) | {"error": "Link konnte nicht geöffnet werden: " + description}.
boost::json::object open_link(const opt_text& url);

}  // namespace valorant_zelvo_app
