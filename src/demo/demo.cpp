#include "demo/demo.h"

#include "common/paths.h"
#include "common/settings.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"

namespace demo {

namespace fs = std::filesystem;

std::unique_ptr<demo_session> demo_session::start(common::settings settings) {
  std::unique_ptr<demo_session> demo(new demo_session());
  demo->folder_ = fs::temp_directory_path() /
                  ("valorant-zelvo-demo-" + std::to_string(common::current_process_id()));
  try {
    fs::remove_all(demo->folder_);  // left over from an earlier run with the same process id
    const fs::path world = demo->folder_ / "world";
    const fs::path data = demo->folder_ / "data";
    const fs::path local_app_data = demo->folder_ / "localappdata";
    fs::create_directories(data);
    fs::create_directories(local_app_data);
    emulator::generate_world(world, SEED, emulator::world_size::realistic);

    emulator::emulator_options options;
    options.world = world;
    options.localappdata = local_app_data;
    demo->server_ = std::make_unique<emulator::emulator_server>(options);
    demo->server_->start();

    // The program's own files (cache, history, coach database) go to the demo's data folder,
    // never to the player's real one. The home folder stays as it is: the save dialogs start in
    // the player's own folders (a file saved into this temporary folder would vanish on exit),
    // and the browser keeps its own profile.
    settings.data_dir = data;
    common::use_settings(demo->server_->client_settings(std::move(settings)));
  } catch (...) {
    demo->server_.reset();
    demo->discard_files();
    throw;
  }
  return demo;
}

demo_session::~demo_session() {
  if (server_) server_->stop();
  discard_files();
}

std::string demo_session::services_base() const {
  return server_ ? server_->http_base() : std::string();
}

void demo_session::discard_files() const noexcept {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

}  // namespace demo
