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
    return error_message(nullptr, "Nachricht ist kein JSON-Objekt");
  }
  json::object& obj = parsed->get_object();
  bridge_call call;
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
