#pragma once
// The bridge's messages, as JSON texts.
//
//   page → program   {"id": <any JSON>, "op": "<operation>", "args": [...]}   (args may be left
//                    out)
//   program → page   {"id": ..., "result": <the operation's result>}
//                    {"id": ..., "progress": "<text>"}   (while export_inventory_data runs)
//                    {"id": ..., "error": "<text>"}      (the message itself was unusable, too
//                                                         large, or the operation is unknown)
//
// Every message the program can attribute is answered with its call's id, so that the page's
// call ends: a usable object by its "id" member, and a message that cannot be parsed (cut off,
// or too large to be read at all) by the id it starts with, since the page writes "id" first
// ({"id": 12, "op": ...}). Only a message that does not start so is answered with a null id; the
// bridge stays open in every case, and the page fails its pending calls when the bridge closes.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace valorant_zelvo_app {

struct bridge_call {
  boost::json::value id;
  std::string op;
  boost::json::array args;
};

// A call, or the error message to send back when the text is not a usable call (not JSON, not
// an object, no text "op", "args" neither an array nor absent/null). Never throws.
std::variant<bridge_call, std::string> parse_bridge_message(std::string_view text);

std::string result_message(const boost::json::value& id, boost::json::value result);
std::string progress_message(const boost::json::value& id, std::string_view text);
std::string error_message(const boost::json::value& id, std::string_view text);

// The id a message text starts with: `{"id": <number or string>` (white space allowed), read
// without parsing the rest, which may be cut off or too large to hold. Null when the text does
// not start so. Never throws.
boost::json::value leading_id(std::string_view text);

// The answer to a message above the bridge's limit of `limit_bytes`, of which `prefix` is the
// start: an error carrying the id the prefix starts with, and a German text for the page.
std::string oversized_message(std::string_view prefix, std::size_t limit_bytes);

// The answer to a message the program had no memory for, of which `text` is (the start of) the
// text: an error carrying the id it starts with, and a German text for the page. Never throws
// beyond the small answer's own allocation.
std::string out_of_memory_message(std::string_view text);

}  // namespace valorant_zelvo_app
