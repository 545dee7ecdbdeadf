#pragma once
// The program's resource folder: the folder of the executable, with web/ (the pages) and
// bundled_images/ beside it.

#include <filesystem>
#include <string_view>

namespace valorant_zelvo_app {

// The start page inside web/.
inline constexpr const char* START_PAGE = "app_ui.html";

// `relative` joined to the resource folder. Never fails; the result need not exist.
std::filesystem::path resource_path(std::string_view relative);

// The folder of the pages, resource_path("web").
std::filesystem::path web_dir();

}  // namespace valorant_zelvo_app
