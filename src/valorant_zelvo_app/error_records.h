#pragma once
// The error records the operations answer with: {"error": text} for the export and the account
// operations, {"ok": false, "error": text} for the coach's.

#include <boost/json/object.hpp>
#include <string>

namespace valorant_zelvo_app {

inline constexpr const char* COACH_NOT_LOADED = "Coach-Modul konnte nicht geladen werden.";

inline boost::json::object error_record(const std::string& message) {
  boost::json::object out;
  out["error"] = message;
  return out;
}

inline boost::json::object coach_error_record(const std::string& message) {
  boost::json::object out;
  out["ok"] = false;
  out["error"] = message;
  return out;
}

}  // namespace valorant_zelvo_app
