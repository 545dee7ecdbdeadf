#pragma once
// The demo (valorant_zelvo_demo, main.cpp here): a generated world served by the in-process
// emulator stands in for the Riot Client and the game's services, so the program can be tried
// without the game. Everything lives in one temporary folder: the world, the data folder and the
// local app data folder with the emulator's lockfile. The home folder is left alone, so the
// dialogs and the browser see the player's own.

#include <filesystem>
#include <memory>
#include <string>

#include "common/settings.h"

namespace emulator {
class emulator_server;
}

namespace demo {

class demo_session {
 public:
  // The seed of the demo world.
  static constexpr int SEED = 1;

  // Creates the folder, generates the realistic world (seed 1), starts the emulator and installs
  // `settings` (common::use_settings) with the data and local app data folders inside the
  // folder and the services pointing at the emulator. Throws std::runtime_error (or a
  // filesystem error) when any step fails; what was created is removed again then.
  static std::unique_ptr<demo_session> start(common::settings settings);

  // Stops the emulator and removes the folder.
  ~demo_session();
  demo_session(const demo_session&) = delete;
  demo_session& operator=(const demo_session&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The emulator's plain-HTTP base address.
  std::string services_base() const;

  // Removes the folder without stopping anything (the program is about to end at once).
  // Never throws.
  void discard_files() const noexcept;

 private:
  demo_session() = default;
  std::filesystem::path folder_;
  std::unique_ptr<emulator::emulator_server> server_;
};

}  // namespace demo
