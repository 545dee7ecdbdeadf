#include "common/json.h"

#include <boost/json/parse.hpp>
#include <cmath>
#include <stdexcept>

namespace common {

json::value parse_json(std::string_view text) {
  boost::system::error_code ec;
  json::parse_options opts;
  opts.max_depth = 256;
  json::value v = json::parse(text, ec, {}, opts);
  if (ec) throw std::runtime_error("invalid JSON: " + ec.message());
  return v;
}

std::optional<json::value> try_parse_json(std::string_view text) {
  boost::system::error_code ec;
  json::parse_options opts;
  opts.max_depth = 256;
  json::value v = json::parse(text, ec, {}, opts);
  if (ec) return std::nullopt;
  return v;
}

const json::value* find_field(const json::value& v, std::string_view key) {
  const json::object* obj = v.if_object();
  if (!obj) return nullptr;
  const json::value* field = obj->if_contains(key);
  if (!field || field->is_null()) return nullptr;
  return field;
}

bool is_number(const json::value& v) { return v.is_int64() || v.is_uint64() || v.is_double(); }

std::optional<int64_t> to_int(const json::value& v) {
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64()) {
    uint64_t u = v.get_uint64();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_double()) {
    double d = v.get_double();
    // Outside this range the conversion would be undefined.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) {
      return std::nullopt;
    }
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> to_double(const json::value& v) {
  if (v.is_double()) return v.get_double();
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  return std::nullopt;
}

std::string string_of(const json::value& v) {
  if (const json::string* s = v.if_string()) return std::string(*s);
  return {};
}

std::string get_string(const json::value& v, std::string_view key, std::string_view def) {
  const json::value* f = find_field(v, key);
  if (f && f->is_string()) return std::string(f->get_string());
  return std::string(def);
}

int64_t get_int(const json::value& v, std::string_view key, int64_t def) {
  const json::value* f = find_field(v, key);
  if (!f) return def;
  return to_int(*f).value_or(def);
}

double get_double(const json::value& v, std::string_view key, double def) {
  const json::value* f = find_field(v, key);
  if (!f) return def;
  return to_double(*f).value_or(def);
}

bool get_bool(const json::value& v, std::string_view key, bool def) {
  const json::value* f = find_field(v, key);
  if (f && f->is_bool()) return f->get_bool();
  return def;
}

const json::object& get_object(const json::value& v, std::string_view key) {
  static const json::object empty;
  const json::value* f = find_field(v, key);
  if (f && f->is_object()) return f->get_object();
  return empty;
}

const json::array& get_array(const json::value& v, std::string_view key) {
  static const json::array empty;
  const json::value* f = find_field(v, key);
  if (f && f->is_array()) return f->get_array();
  return empty;
}

namespace {

[[noreturn]] void fail_field(std::string_view key, const char* what) {
  throw std::runtime_error("field '" + std::string(key) + "' " + what);
}

const json::value& required(const json::value& v, std::string_view key) {
  if (!v.is_object()) fail_field(key, "cannot be read: not an object");
  const json::value* f = find_field(v, key);
  if (!f) fail_field(key, "is missing");
  return *f;
}

}  // namespace

std::string require_string(const json::value& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_string()) fail_field(key, "is not a string");
  return std::string(f.get_string());
}

int64_t require_int(const json::value& v, std::string_view key) {
  std::optional<int64_t> n = to_int(required(v, key));
  if (!n) fail_field(key, "is not an integer");
  return *n;
}

double require_double(const json::value& v, std::string_view key) {
  std::optional<double> d = to_double(required(v, key));
  if (!d) fail_field(key, "is not a number");
  return *d;
}

bool require_bool(const json::value& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_bool()) fail_field(key, "is not a boolean");
  return f.get_bool();
}

const json::object& require_object(const json::value& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_object()) fail_field(key, "is not an object");
  return f.get_object();
}

const json::array& require_array(const json::value& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_array()) fail_field(key, "is not an array");
  return f.get_array();
}

}  // namespace common
