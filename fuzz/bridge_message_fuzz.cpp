// libFuzzer target: the decoder of the bridge's incoming messages
// (valorant_zelvo_app::parse_bridge_message and leading_id).
//
// Every answer the program builds from a message must be JSON the page can parse: the error for
// an unusable message, the result and progress messages of a call, and the errors for an
// oversized message and for one without memory made from any start of it. The id read from the
// start of a cut-off message must be the call's own id (or none at all). An exception, an answer
// that does not parse, a wrong id, a crash or a sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"
#include "common/json_writer.h"
#include "valorant_zelvo_app/bridge_protocol.h"

namespace {

namespace json = boost::json;
namespace app = valorant_zelvo_app;

json::object parse_answer(const std::string& text) {
  std::optional<json::value> parsed = common::try_parse_json(text);
  if (!parsed || !parsed->is_object() || !parsed->get_object().contains("id")) __builtin_trap();
  return std::move(parsed->get_object());
}

// The id as the page sees it after one trip through the writer.
std::string id_text(const json::value& id) {
  std::optional<json::value> again = common::try_parse_json(common::to_json_compact(id));
  if (!again) __builtin_trap();
  return common::to_json_compact(*again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const json::value lead = app::leading_id(text);
  if (!lead.is_null() && !lead.is_number() && !lead.is_string()) __builtin_trap();
  (void)parse_answer(app::oversized_message(text.substr(0, size / 2), 256u << 20));
  (void)parse_answer(app::out_of_memory_message(text));

  std::variant<app::bridge_call, std::string> got = app::parse_bridge_message(text);
  if (const std::string* error = std::get_if<std::string>(&got)) {
    const json::object answer = parse_answer(*error);
    if (!answer.contains("error")) __builtin_trap();
    return 0;
  }
  app::bridge_call& call = std::get<app::bridge_call>(got);
  (void)parse_answer(app::progress_message(call.id, call.op));
  const json::object answer = parse_answer(app::result_message(call.id, call.args));
  // The JSON reader (Boost 1.81) reads a double to within one unit in the last place, so a
  // fractional or huge id may come back one unit off after a trip through writer and reader. The
  // page's ids are whole numbers, which are read exactly; those and text ids must come back as
  // they were.
  const bool exact_id = call.id.is_int64() || call.id.is_uint64() || call.id.is_string();
  if (exact_id && id_text(answer.at("id")) != id_text(call.id)) __builtin_trap();

  // The page writes "id" first. Any start of such a message that holds the whole id and one more
  // character must give that id back; a shorter start gives none or the same.
  if (exact_id) {
    json::object msg;
    msg["id"] = call.id;
    msg["op"] = call.op;
    msg["args"] = call.args;
    const std::string full = common::to_json_compact(msg);
    // The writer separates with ": " and ", ".
    const std::string id_part = "{\"id\": " + common::to_json_compact(call.id);
    const std::size_t cut = size % (full.size() + 1);
    const json::value from_start = app::leading_id(std::string_view(full).substr(0, cut));
    if (cut > id_part.size()) {
      if (from_start.is_null() || id_text(from_start) != id_text(call.id)) __builtin_trap();
    } else if (!from_start.is_null() && id_text(from_start) != id_text(call.id)) {
      __builtin_trap();
    }
  }
  return 0;
}
