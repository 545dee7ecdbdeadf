#pragma once
// The folders and files the system owns or reads, and the atomic replace of a file.
// Platform pieces live in paths_posix.cpp / paths_win32.cpp.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The folders follow the installed settings (common/settings.h).

// The user's home folder; the working folder when the settings name none.
std::filesystem::path home_dir();

// The system's data folder (cache, image cache, history.json, coach.sqlite): the settings' own
// data folder when they name one (the demo keeps its files apart this way, leaving the home
// folder that the dialogs and the browser see alone), otherwise `.valorant-zelvo` in the home
// folder. Not created here.
std::filesystem::path data_dir();

// The folder of the running executable (where web/ and bundled_images/ lie).
std::filesystem::path resource_dir();

// <LOCALAPPDATA>/Riot Games/Riot Client/Config/lockfile; relative to the working folder when the
// settings name no such folder.
std::filesystem::path lockfile_path();

// Paths to and from UTF-8 text. Files, pages and the console speak UTF-8; on Windows a path is
// wide characters, where path::string() would use the ANSI code page instead and throws for a
// name outside it. Neither throws for valid UTF-8 / a path read from the system.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& p);

// The id of this process (for unique temporary file names).
long current_process_id();

// Whether process `pid` runs (a zombie does not), and when it started when the system tells.
struct process_state {
  bool running = false;
  std::optional<std::chrono::system_clock::time_point> started;
};
process_state process_state_of(long pid);

// Writes `content` to a temporary file "<target>.tmp-<pid>-<n>" in the target's folder and renames
// it over the target, so a crash or a concurrent writer never leaves half a file. Creates missing
// parent folders. Throws std::filesystem::filesystem_error (or std::runtime_error) on failure; on
// failure the old file, if any, is left as it was and no temporary file stays behind. A process
// killed while writing leaves its temporary, though: the first write of a process into the data
// folder (or below it) first removes those of ended writers there
// (remove_stale_temporaries on the data folder and its subfolders, two levels deep).
void write_file_atomic(const std::filesystem::path& target, std::string_view content);

// Removes from `dir` (not below it) the temporaries write_file_atomic leaves when its process
// ends before the rename: files named "<name>.tmp-<pid>-<n>" whose process no longer runs, or
// runs but started after the file was last written (the id has passed to another process). A
// live writer's file and every other file stay; so does one whose process runs with a start
// time the system does not tell. Returns how many were removed; never throws.
std::size_t remove_stale_temporaries(const std::filesystem::path& dir);

// `text` with the line breaks of the system's text files: each "\n" becomes "\r\n" on Windows;
// unchanged elsewhere. For files a player opens in an editor, written through write_file_atomic.
std::string native_line_ends(std::string_view text);

// The whole file as bytes. Throws std::runtime_error when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace common
