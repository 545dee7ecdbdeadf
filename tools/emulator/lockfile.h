#pragma once
// The lockfile the Riot Client writes while it runs: "name:pid:port:password:protocol".

#include <cstdint>
#include <filesystem>
#include <string>

namespace emulator {

// A fresh random password of 22 characters from [A-Za-z0-9_-] (never ":"). Throws
// std::runtime_error when the system's random source fails.
std::string random_password();

// "Riot Client:<pid>:<port>:<password>:https".
std::string lockfile_text(long pid, uint16_t port, const std::string& password);

// <localappdata>/Riot Games/Riot Client/Config/lockfile; with an empty `localappdata`, the place
// the client looks: LOCALAPPDATA from the environment (the working folder when unset).
std::filesystem::path lockfile_location(const std::filesystem::path& localappdata);

// Removes the lockfile when it still holds `content`: a file another client has written since is
// left alone. Never throws.
void remove_lockfile_if_ours(const std::filesystem::path& file, const std::string& content);

}  // namespace emulator
