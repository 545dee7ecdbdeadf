// zelvo-emulator: serves a world until SIGINT/SIGTERM, or writes a generated world.
//
//   zelvo-emulator --world DIR [--request-log FILE] [--fault SWITCH]... [--http-port N]
//                  [--local-port N]
//   zelvo-emulator --generate DIR --seed N --size small|realistic [--rank immortal|gold]
//                  [--newer-client] [--loadout-v3-only] [--entitlements typed|by-types]
//                  [--ends-off-queue]
//
// Once serving, it prints the client settings as "export NAME=value" lines and then "ready".

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/paths.h"
#include "common/settings.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"

namespace {

// A signal handler may portably write only a lock-free atomic or a volatile sig_atomic_t. The
// handler therefore just sets this flag, and serve() polls it and does the real shutdown outside
// signal context.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_signal(int) { g_stop = 1; }

constexpr const char* USAGE =
    "usage: zelvo-emulator --world DIR [--request-log FILE] [--fault SWITCH]... [--http-port N] "
    "[--local-port N]\n"
    "       zelvo-emulator --generate DIR --seed N --size small|realistic [--rank immortal|gold]\n"
    "                      [--newer-client] [--loadout-v3-only] [--entitlements typed|by-types]\n"
    "                      [--ends-off-queue]\n";

int usage_error(const std::string& message) {
  std::cerr << "zelvo-emulator: " << message << "\n" << USAGE;
  return 2;
}

// Accepts the text only when all of it is one number that fits T. For uint16_t, "8080" passes,
// while "80x" (trailing text), "70000" (out of range), "-1" and an empty string all give nullopt.
template <class T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int serve(const emulator::emulator_options& options) {
  // Handlers first: a signal during start() must still end in stop(), which removes the lockfile.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  emulator::emulator_server server(options);
  server.start();
  // Standard output carries just the export lines and "ready", so a calling script can read it;
  // the human-readable status goes to standard error. The settings are printed after start(), once
  // the server is up.
  for (const auto& [name, value] : server.env())
    std::cout << "export " << name << "=" << value << "\n";
  // std::endl flushes. Through a pipe the output would otherwise sit in the buffer while the loop
  // below waits, and the reader would never see "ready".
  std::cout << "ready" << std::endl;
  std::cerr << "zelvo-emulator: local client API on " << server.local_base() << ", lockfile "
            << common::path_to_utf8(server.lockfile_path()) << "\n";
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Reached at most about 100 ms after the flag is set, the length of one polling sleep.
  server.stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No option names a folder for the lockfile: it goes where the client looks for it,
  // common::lockfile_path() below the settings' local app data folder (LOCALAPPDATA).
  common::use_settings(common::settings_from_environment());
  emulator::emulator_options options;
  std::optional<std::string> generate_dir;
  std::optional<uint64_t> seed;
  std::optional<std::string> size;
  std::string rank = "immortal";
  std::string entitlements = "typed";
  emulator::world_options world_options;
  bool have_world = false;

  try {
    for (int i = 1; i < argc; ++i) {
      std::string_view arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
        return argv[++i];
      };
      if (arg == "--world") {
        options.world = value();
        have_world = true;
      } else if (arg == "--request-log") {
        options.request_log = value();
      } else if (arg == "--fault") {
        options.faults.push_back(emulator::fault::parse(value()));
      } else if (arg == "--http-port" || arg == "--local-port") {
        auto port = parse_number<uint16_t>(value());
        if (!port) throw std::invalid_argument(std::string(arg) + " needs a port number");
        (arg == "--http-port" ? options.http_port : options.local_port) = *port;
      } else if (arg == "--generate") {
        generate_dir = value();
      } else if (arg == "--seed") {
        seed = parse_number<uint64_t>(value());
        if (!seed) throw std::invalid_argument("--seed needs a whole number");
      } else if (arg == "--size") {
        size = value();
      } else if (arg == "--rank") {
        rank = value();
      } else if (arg == "--newer-client") {
        world_options.newer_client = true;
      } else if (arg == "--loadout-v3-only") {
        world_options.loadout_v3_only = true;
      } else if (arg == "--entitlements") {
        entitlements = value();
      } else if (arg == "--ends-off-queue") {
        world_options.ends_off_queue = true;
      } else if (arg == "--help" || arg == "-h") {
        std::cout << USAGE;
        return 0;
      } else {
        throw std::invalid_argument("unknown argument " + std::string(arg));
      }
    }
  } catch (const std::exception& e) {
    return usage_error(e.what());
  }

  if (generate_dir) {
    if (have_world) return usage_error("--generate and --world exclude each other");
    if (!seed) return usage_error("--generate needs --seed N");
    if (!size || (*size != "small" && *size != "realistic")) {
      return usage_error("--generate needs --size small|realistic");
    }
    if (rank != "immortal" && rank != "gold") return usage_error("--rank is immortal or gold");
    if (entitlements != "typed" && entitlements != "by-types") {
      return usage_error("--entitlements is typed or by-types");
    }
    world_options.rank =
        rank == "gold" ? emulator::player_rank::gold : emulator::player_rank::immortal;
    world_options.entitlements = entitlements == "by-types" ? emulator::entitlements_form::by_types
                                                            : emulator::entitlements_form::typed;
    try {
      emulator::generate_world(
          *generate_dir, *seed,
          *size == "small" ? emulator::world_size::small : emulator::world_size::realistic,
          world_options);
    } catch (const std::exception& e) {
      std::cerr << "zelvo-emulator: cannot write the world: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (!have_world) return usage_error("--world DIR is required");
  try {
    return serve(options);
  } catch (const std::exception& e) {
    std::cerr << "zelvo-emulator: " << e.what() << "\n";
    return 1;
  }
}
