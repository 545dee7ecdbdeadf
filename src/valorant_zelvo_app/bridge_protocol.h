#pragma once
// The bridge's messages, as JSON texts.
//
//   page → program   {"id": <any JSON>, "op": "<operation>", "args": [...]}   (args may be left
//   out) program → page   {"id": ..., "result": <the operation's result>}
//                    {"id": ..., "progress": "<text>"}   (while export_inventory_data runs)
//                    {"id": ..., "error": "<text>"}      (the message itself was unusable, or the
//                                                         operation is unknown)

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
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

}  // namespace valorant_zelvo_app
