#pragma once
// JSON reading on Boost.JSON and the field readers.
//
// The lenient readers (get_*) give the caller's default when the member is absent, null or of
// another type; they are for reads that only enrich. The strict readers (require_*) throw
// std::runtime_error naming the member when it is absent, null or of the wrong type; they are
// for fields without which a record cannot be built.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

namespace json = boost::json;

// Parses a complete JSON text. Throws std::runtime_error on invalid JSON or trailing garbage.
// NaN/Infinity literals are rejected, as a strict parser would. The value is kept in `memory`
// (the default memory unless given).
json::value parse_json(std::string_view text, json::storage_ptr memory = {});

// As parse_json, but returns nullopt instead of throwing.
std::optional<json::value> try_parse_json(std::string_view text, json::storage_ptr memory = {});

// The member `key` of `v` when `v` is an object that has it and it is not null; else nullptr.
const json::value* find_field(const json::value& v, std::string_view key);
const json::value* find_field(const json::object& obj, std::string_view key);

// Numbers: an integer, or a double truncated toward zero (get_int), or any number (get_double).
bool is_number(const json::value& v);
std::optional<int64_t> to_int(const json::value& v);
std::optional<double> to_double(const json::value& v);

// Every reader has an overload for objects, so passing a json::object never builds a temporary
// json::value (whose members a returned reference would outlive). Readers that return a
// reference refuse temporaries outright.
std::string get_string(const json::value& v, std::string_view key, std::string_view def = {});
std::string get_string(const json::object& v, std::string_view key, std::string_view def = {});
int64_t get_int(const json::value& v, std::string_view key, int64_t def = 0);
int64_t get_int(const json::object& v, std::string_view key, int64_t def = 0);
double get_double(const json::value& v, std::string_view key, double def = 0.0);
double get_double(const json::object& v, std::string_view key, double def = 0.0);
bool get_bool(const json::value& v, std::string_view key, bool def = false);
bool get_bool(const json::object& v, std::string_view key, bool def = false);
// A reference to the member when it is an object/array, else to a shared empty one.
const json::object& get_object(const json::value& v, std::string_view key);
const json::object& get_object(const json::object& v, std::string_view key);
const json::object& get_object(json::value&& v, std::string_view key) = delete;
const json::object& get_object(json::object&& v, std::string_view key) = delete;
const json::array& get_array(const json::value& v, std::string_view key);
const json::array& get_array(const json::object& v, std::string_view key);
const json::array& get_array(json::value&& v, std::string_view key) = delete;
const json::array& get_array(json::object&& v, std::string_view key) = delete;

std::string require_string(const json::value& v, std::string_view key);
std::string require_string(const json::object& v, std::string_view key);
int64_t require_int(const json::value& v, std::string_view key);
int64_t require_int(const json::object& v, std::string_view key);
// The text of a required string member, viewed in place (valid while `v` lives).
std::string_view require_text(const json::value& v, std::string_view key);
std::string_view require_text(const json::object& v, std::string_view key);
std::string_view require_text(json::value&& v, std::string_view key) = delete;
std::string_view require_text(json::object&& v, std::string_view key) = delete;
const json::object& require_object(const json::value& v, std::string_view key);
const json::object& require_object(const json::object& v, std::string_view key);
const json::object& require_object(json::value&& v, std::string_view key) = delete;
const json::object& require_object(json::object&& v, std::string_view key) = delete;
const json::array& require_array(const json::value& v, std::string_view key);
const json::array& require_array(const json::object& v, std::string_view key);
const json::array& require_array(json::value&& v, std::string_view key) = delete;
const json::array& require_array(json::object&& v, std::string_view key) = delete;

// The text of a string member viewed in place (valid while `v` lives); nullopt when the member
// is absent, null or not a string.
std::optional<std::string_view> find_text(const json::value& v, std::string_view key);
std::optional<std::string_view> find_text(const json::object& v, std::string_view key);
std::optional<std::string_view> find_text(json::value&& v, std::string_view key) = delete;
std::optional<std::string_view> find_text(json::object&& v, std::string_view key) = delete;

// The text of a string value, or "" for anything else.
std::string string_of(const json::value& v);

}  // namespace common
