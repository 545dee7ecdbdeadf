/*
 * Joins UTF-8 relative names onto the resource folder; the web folder is one such join.
 */
#include "valorant_zelvo_app/resources.h"

#include "common/paths.h"

namespace valorant_zelvo_app {

std::filesystem::path resource_path(std::string_view relative) {
  return common::resource_dir() / common::path_from_utf8(relative);
}

std::filesystem::path web_dir() { return resource_path("web"); }

}  // namespace valorant_zelvo_app
