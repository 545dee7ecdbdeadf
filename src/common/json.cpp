#include "common/json.h"

#include <boost/json/parse.hpp>
#include <cmath>
#include <stdexcept>

namespace common {

namespace {

// Shared by both parse functions so they accept the same texts. Boost's default depth is 32;
// nesting beyond 256 is reported as a parse error, which also bounds recursion over a parsed
// value.
json::parse_options parse_limits() {
  json::parse_options opts;
  opts.max_depth = 256;
  return opts;
}

}  // namespace

json::value parse_json(std::string_view text, json::storage_ptr memory) {
  boost::system::error_code ec;
  // This overload reports bad text through ec, so ec must be tested before v is used.
  json::value v = json::parse(text, ec, std::move(memory), parse_limits());
  if (ec) throw std::runtime_error("invalid JSON: " + ec.message());
  return v;
}

std::optional<json::value> try_parse_json(std::string_view text, json::storage_ptr memory) {
  boost::system::error_code ec;
  json::value v = json::parse(text, ec, std::move(memory), parse_limits());
  if (ec) return std::nullopt;
  return v;
}

// Returns a pointer into obj, valid until the object is changed or destroyed. A null member gives
// nullptr, so a caller cannot tell {"a": null} from {}.
const json::value* find_field(const json::object& obj, std::string_view key) {
  const json::value* field = obj.if_contains(key);
  if (!field || field->is_null()) return nullptr;
  return field;
}

const json::value* find_field(const json::value& v, std::string_view key) {
  const json::object* obj = v.if_object();
  return obj ? find_field(*obj, key) : nullptr;
}

bool is_number(const json::value& v) { return v.is_int64() || v.is_uint64() || v.is_double(); }

// Accepts the three number kinds a JSON value can hold; nullopt means not a number or not
// representable as int64_t. Fractions are cut, not rounded: 2.75 gives 2 and -3.9 gives -3.
std::optional<int64_t> to_int(const json::value& v) {
  if (v.is_int64()) return v.get_int64();
  if (v.is_uint64()) {
    uint64_t u = v.get_uint64();
    // Without this test 18446744073709551615 would come out of the cast as -1.
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_double()) {
    // The bound below is exactly 2^63 as a double. That is one more than INT64_MAX, so it is
    // refused with >=, while -2^63 equals INT64_MIN and passes, hence the plain < on the negative
    // side.
    double d = v.get_double();
    // Outside this range the conversion would be undefined.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) {
      return std::nullopt;
    }
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// Integers beyond 2^53 may be rounded to the nearest double.
std::optional<double> to_double(const json::value& v) {
  if (v.is_double()) return v.get_double();
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  return std::nullopt;
}

// An empty result can mean an empty string as well as another type; use find_text on the record
// where the difference matters.
std::string string_of(const json::value& v) {
  if (const json::string* s = v.if_string()) return std::string(*s);
  return {};
}

namespace {

// The readers are written once over the member lookup; Obj is json::value or json::object.

template <class Obj>
std::string get_string_impl(const Obj& v, std::string_view key, std::string_view def) {
  const json::value* f = find_field(v, key);
  if (f && f->is_string()) return std::string(f->get_string());
  return std::string(def);
}

template <class Obj>
int64_t get_int_impl(const Obj& v, std::string_view key, int64_t def) {
  const json::value* f = find_field(v, key);
  // The default covers two cases: no usable member, and a member that to_int refuses, such as a
  // string or a number out of range.
  return f ? to_int(*f).value_or(def) : def;
}

template <class Obj>
double get_double_impl(const Obj& v, std::string_view key, double def) {
  const json::value* f = find_field(v, key);
  return f ? to_double(*f).value_or(def) : def;
}

template <class Obj>
bool get_bool_impl(const Obj& v, std::string_view key, bool def) {
  const json::value* f = find_field(v, key);
  // Numbers are not taken as truth values: a member 1 gives the default, not true.
  return f && f->is_bool() ? f->get_bool() : def;
}

template <class Obj>
const json::object& get_object_impl(const Obj& v, std::string_view key) {
  // Static, so the returned reference stays valid after the call. Being shared and const, it can
  // be handed to any number of callers.
  static const json::object empty;
  const json::value* f = find_field(v, key);
  return f && f->is_object() ? f->get_object() : empty;
}

template <class Obj>
const json::array& get_array_impl(const Obj& v, std::string_view key) {
  static const json::array empty;
  const json::value* f = find_field(v, key);
  return f && f->is_array() ? f->get_array() : empty;
}

// Being noreturn, it lets the callers dereference or convert straight after their check.
[[noreturn]] void fail_field(std::string_view key, const char* what) {
  throw std::runtime_error("field '" + std::string(key) + "' " + what);
}

const json::value& required(const json::object& v, std::string_view key) {
  const json::value* f = find_field(v, key);
  if (!f) fail_field(key, "is missing");
  return *f;
}

// The object check comes first so that a wrong record is reported as "not an object"; find_field
// would return nullptr for it and the message would wrongly say the member is missing.
const json::value& required(const json::value& v, std::string_view key) {
  if (!v.is_object()) fail_field(key, "cannot be read: not an object");
  return required(v.get_object(), key);
}

template <class Obj>
std::string_view require_text_impl(const Obj& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_string()) fail_field(key, "is not a string");
  // The view refers to the string stored in v; nothing is copied here, unlike in
  // require_string_impl.
  return f.get_string();
}

template <class Obj>
std::string require_string_impl(const Obj& v, std::string_view key) {
  return std::string(require_text_impl(v, key));
}

template <class Obj>
int64_t require_int_impl(const Obj& v, std::string_view key) {
  // Follows to_int, so 2.75 is accepted as 2, while a number outside the int64_t range fails with
  // "is not an integer".
  std::optional<int64_t> n = to_int(required(v, key));
  if (!n) fail_field(key, "is not an integer");
  return *n;
}

template <class Obj>
const json::object& require_object_impl(const Obj& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_object()) fail_field(key, "is not an object");
  return f.get_object();
}

template <class Obj>
const json::array& require_array_impl(const Obj& v, std::string_view key) {
  const json::value& f = required(v, key);
  if (!f.is_array()) fail_field(key, "is not an array");
  return f.get_array();
}

}  // namespace

// Defines the value and the object overload of one reader, both forwarding to name_impl. The
// optional third argument is the default's declaration and its parameter must be called def,
// because the body passes that name on. With no third argument __VA_OPT__ drops the comma and def,
// which is the form the require_ readers and the container getters use.
#define COMMON_JSON_READER(ret, name, ...)                                           \
  ret name(const json::value& v, std::string_view key __VA_OPT__(, ) __VA_ARGS__) {  \
    return name##_impl(v, key __VA_OPT__(, def));                                    \
  }                                                                                  \
  ret name(const json::object& v, std::string_view key __VA_OPT__(, ) __VA_ARGS__) { \
    return name##_impl(v, key __VA_OPT__(, def));                                    \
  }

COMMON_JSON_READER(std::string, get_string, std::string_view def)
COMMON_JSON_READER(int64_t, get_int, int64_t def)
COMMON_JSON_READER(double, get_double, double def)
COMMON_JSON_READER(bool, get_bool, bool def)
COMMON_JSON_READER(const json::object&, get_object)
COMMON_JSON_READER(const json::array&, get_array)
COMMON_JSON_READER(std::string, require_string)
COMMON_JSON_READER(std::string_view, require_text)
COMMON_JSON_READER(int64_t, require_int)
COMMON_JSON_READER(const json::object&, require_object)
COMMON_JSON_READER(const json::array&, require_array)

#undef COMMON_JSON_READER

namespace {

// Returns nullopt for a missing member and an empty view for "", a difference get_string with its
// usual default cannot show.
template <class Record>
std::optional<std::string_view> text_in(const Record& v, std::string_view key) {
  const json::value* field = find_field(v, key);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return std::string_view(field->get_string());
}

}  // namespace

std::optional<std::string_view> find_text(const json::value& v, std::string_view key) {
  return text_in(v, key);
}

std::optional<std::string_view> find_text(const json::object& v, std::string_view key) {
  return text_in(v, key);
}

}  // namespace common
