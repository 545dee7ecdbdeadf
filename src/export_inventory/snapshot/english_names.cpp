/*
 * Collects English display names from the catalogue lists into one map and writes them into a JSON
 * tree as `name_en`. Reading and attaching meet only in that map: _build_en_names() fills it list
 * by list through the response cache, and _attach_name_en() looks up each item's `id` in it. Both
 * sides lower-case the identifier, and changing one alone would make lookups miss.
 */
#include "export_inventory/snapshot/english_names.h"

#include <stdexcept>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/text.h"
#include "export_inventory/inventory/skin_name.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// A member that is absent or null reads as the empty text; any other kind is not a name list
// we understand.
std::string_view text_member(const json::object& entry, std::string_view key) {
  const json::value* v = entry.if_contains(key);
  if (!v || v->is_null()) return {};
  if (!v->is_string()) {
    throw std::runtime_error("English names: member '" + std::string(key) + "' is not a text");
  }
  return v->get_string();
}

// Declared ahead because the two overloads call each other, one for objects and one for values of
// any kind.
void attach(json::value& node, const english_name_map& names);

void attach(json::object& obj, const english_name_map& names) {
  const json::value* id = obj.if_contains("id");
  const json::value* name = obj.if_contains("name");
  if (id && id->is_string() && name && name->is_string()) {
    auto it = names.find(common::to_lower_ascii(id->get_string()));
    // Done before the loop below, since adding a member can move the object's storage and would
    // invalidate its iterators as well as `id` and `name`.
    if (it != names.end()) obj["name_en"] = it->second;
  }
  for (auto& member : obj) attach(member.value(), names);
}

void attach(json::value& node, const english_name_map& names) {
  if (json::object* obj = node.if_object()) {
    attach(*obj, names);
  } else if (json::array* arr = node.if_array()) {
    for (json::value& element : *arr) attach(element, names);
  }
}

}  // namespace

std::string english_names_cache_key(std::string_view path) {
  static constexpr std::string_view prefix = "/v1/";
  std::string_view rest = path;
  if (common::starts_with(rest, prefix)) rest.remove_prefix(prefix.size());
  // Without a "?" find() gives npos and substr() keeps the whole rest, so "/v1/sprays" and
  // "/v1/sprays?language=en-US" both become "ennm_sprays".
  rest = rest.substr(0, rest.find('?'));
  std::string key = "ennm_";
  for (char c : rest) key += c == '/' ? '_' : c;
  return key;
}

void add_english_names_from(const json::value& answer, english_name_map& names) {
  const json::value* data = nullptr;
  if (const json::object* obj = answer.if_object()) data = obj->if_contains("data");
  if (!data || !data->is_array()) return;
  for (const json::value& entry : data->get_array()) {
    const json::object* fields = entry.if_object();
    if (!fields) throw std::runtime_error("English names: an entry is not an object");
    // A missing or null `uuid` or `displayName` reads as empty, so the entry is skipped below
    // instead of ending the list.
    std::string key = common::to_lower_ascii(text_member(*fields, "uuid"));
    std::string name = clean_skin_name(text_member(*fields, "displayName"));
    if (!key.empty() && !name.empty()) names.insert_or_assign(std::move(key), std::move(name));
  }
}

english_name_map _build_en_names() {
  english_name_map names;
  for (std::string_view path : ENGLISH_NAME_PATHS) {
    try {
      // `names` is filled in place, so pairs added before a malformed entry throws are kept.
      add_english_names_from(
          client::_cached_get_json(client::catalogue_url(path), english_names_cache_key(path)),
          names);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // One list missing or malformed only costs its own names.
    }
  }
  return names;
}

void _attach_name_en(json::value& tree, const english_name_map& names) { attach(tree, names); }

void _attach_name_en(json::object& tree, const english_name_map& names) { attach(tree, names); }

}  // namespace export_inventory
