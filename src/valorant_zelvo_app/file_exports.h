#pragma once
// The file exports of the pages and the opening of links. Each operation asks the user for a
// place with a dialog (platform/dialogs.h), writes the file and answers with a small result;
// none of them throws.
//
// Inputs arrive from the bridge: a text argument that was missing, null or not a text at all is
// passed as nullopt.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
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

// The plain file-name part of a base name (after the last "/" or "\", without a drive);
// "valorant-zelvo" when nothing usable is left.
std::string _plain_file_name(std::string_view base_filename);

// Data URI → PNG file. {"cancelled": true} | {"success": true, "path"} |
// {"error": "Bild konnte nicht gespeichert werden: " + description}. An input that cannot be
// decoded fails before any dialog.
boost::json::object save_image(const opt_text& data_url);

// Raw Base64 → PNG / WebM / GIF file. The saved path as a text, or null when cancelled or on any
// failure. A missing or empty suggested file name is replaced by the operation's default.
boost::json::value zelvo_save_wallpaper(const opt_text& b64_data,
                                        const opt_text& suggested_filename);
boost::json::value zelvo_save_video(const opt_text& b64_data, const opt_text& suggested_filename);
boost::json::value zelvo_save_gif(const opt_text& b64_data, const opt_text& suggested_filename);

// Text → UTF-8 file in text mode (line feeds become CR LF on Windows).
// {"cancelled": true} | {"success": true, "path"} |
// {"error": "Datei konnte nicht gespeichert werden: " + description}.
boost::json::object save_json(const opt_text& json_text, const opt_text& suggested_filename);

// An array of data URIs → "{base}-{i}.png" (i from 1) in a chosen folder, replacing existing
// files; `base` is the plain file-name part of base_filename (default "valorant-zelvo").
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
