/*
 * Builds image links, looks up a weapon's standard skin and saves JSON documents below the world
 * folder. Links hold a literal {{BASE}} placeholder, so no server address is fixed here.
 */
#include <boost/json/string.hpp>

#include "common/json_writer.h"
#include "common/paths.h"
#include "emulator/generator/world_model.h"

namespace emulator::world_gen {

std::string image_link(std::string_view kind, std::string_view id) {
  std::string out = "{{BASE}}/images/";
  out += kind;
  out += '/';
  out += id;
  out += ".png";
  return out;
}

boost::json::value image_or_null(bool present, std::string_view kind, std::string_view id) {
  if (!present) return nullptr;
  return boost::json::string(image_link(kind, id));
}

size_t catalogue::standard_skin(size_t weapon) const {
  for (size_t i = 0; i < skins.size(); ++i)
    if (skins[i].weapon == weapon && skins[i].standard) return i;
  // No standard skin found: the result is one past the end, so compare it with skins.size() before
  // indexing.
  return skins.size();
}

void world_files::write(std::string_view relative, const boost::json::value& value,
                        bool compact) const {
  common::json_style style;
  style.indent = compact ? -1 : 2;
  style.ensure_ascii = false;
  // `relative` must stay relative: operator/ drops root_ when given an absolute path.
  common::write_file_atomic(root_ / std::filesystem::path(std::string(relative)),
                            common::to_json(value, style));
}

}  // namespace emulator::world_gen
