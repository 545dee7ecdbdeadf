#include "valorant_zelvo_app/bridge_protocol.h"

#include "common/json.h"
#include "common/json_writer.h"

namespace valorant_zelvo_app {

namespace {

namespace json = boost::json;

std::string message(const json::value& id, std::string_view key, json::value payload) {
  json::object out;
  out["id"] = id;
  out[key] = std::move(payload);
  return common::to_json_compact(out);
}

}  // namespace

std::variant<bridge_call, std::string> parse_bridge_message(std::string_view text) {
  std::optional<json::value> parsed = common::try_parse_json(text);
  if (!parsed || !parsed->is_object()) {
    // The scan is only for text that failed to parse. A complete value that is no object, such as
    // [1, 2], gets a null id.
    return error_message(parsed ? json::value(nullptr) : leading_id(text),
                         "Nachricht ist kein JSON-Objekt");
  }
  json::object& obj = parsed->get_object();
  bridge_call call;
  // Without an "id" member call.id stays a JSON null, and the errors below carry that null.
  if (auto it = obj.find("id"); it != obj.end()) call.id = it->value();
  auto op = obj.find("op");
  if (op == obj.end() || !op->value().is_string()) {
    return error_message(call.id, "Nachricht ohne Operation");
  }
  call.op = std::string(op->value().get_string());
  if (auto args = obj.find("args"); args != obj.end() && !args->value().is_null()) {
    if (!args->value().is_array()) return error_message(call.id, "args ist keine Liste");
    call.args = std::move(args->value().get_array());
  }
  return call;
}

json::value leading_id(std::string_view text) {
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
      ++i;
    }
  };
  const auto expect = [&](std::string_view word) {
    skip_blanks();
    // i never passes text.size(), so substr cannot throw; a remainder shorter than the word just
    // compares unequal.
    if (text.substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  };
  if (!expect("{") || !expect("\"id\"") || !expect(":")) return nullptr;
  skip_blanks();
  std::size_t end = i;
  if (i < text.size() && text[i] == '"') {
    for (end = i + 1; end < text.size() && text[end] != '"'; ++end) {
      // An escaped character is skipped with its backslash, so the inner quote of "k\"7" does not
      // end the id. A cut right after a backslash pushes end past text.size(), which the >= below
      // catches.
      if (text[end] == '\\') ++end;
    }
    if (end >= text.size()) return nullptr;  // cut off inside the text
    ++end;
  } else {
    while (end < text.size() &&
           std::string_view("-+.0123456789eE").find(text[end]) != std::string_view::npos) {
      ++end;
    }
    // A number that runs to the end of the text may have been cut off.
    if (end == i || end >= text.size()) return nullptr;
  }
  // For {"id": 12, "op" the scan leaves i = 7 and end = 9, so only 12 is parsed. The number loop
  // accepts runs such as 1-2; they are refused here.
  std::optional<json::value> id = common::try_parse_json(text.substr(i, end - i));
  if (!id || !(id->is_number() || id->is_string())) return nullptr;
  return *id;
}

std::string oversized_message(std::string_view prefix, std::size_t limit_bytes) {
  // The shift gives whole MiB, rounded down: 536870912 >> 20 is 512.
  return error_message(leading_id(prefix),
                       "Die Daten sind zu groß für die Übertragung (höchstens " +
                           std::to_string(limit_bytes >> 20) + " MiB).");
}

std::string out_of_memory_message(std::string_view text) {
  return error_message(leading_id(text.substr(0, 4096)),
                       "Für diese Daten ist gerade nicht genug Arbeitsspeicher frei.");
}

std::string result_message(const json::value& id, json::value result) {
  return message(id, "result", std::move(result));
}

std::string progress_message(const json::value& id, std::string_view text) {
  return message(id, "progress", json::string(text));
}

std::string error_message(const json::value& id, std::string_view text) {
  return message(id, "error", json::string(text));
}

}  // namespace valorant_zelvo_app
