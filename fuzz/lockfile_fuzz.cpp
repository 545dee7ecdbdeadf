// libFuzzer target: the lockfile reader (client::read_lockfile). Each input is written as the
// lockfile below a scratch LOCALAPPDATA and read back through the reader itself.
//
// The reader may refuse a lockfile with std::runtime_error; what it accepts must hold a port of
// 1..65535 in digits and the protocol http or https, since both go into the local API's address.
// Any other exception, a crash or a sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "client/local_session.h"
#include "common/paths.h"
#include "common/settings.h"
#include "scratch_dir.h"

namespace {

std::filesystem::path g_lockfile;

bool is_port(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  const long value = std::stol(port);
  return value >= 1 && value <= 65535;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path dir = zelvo_fuzz::scratch_dir("lockfile");
  common::settings settings = common::settings_from_environment();
  settings.local_app_data = dir;
  common::use_settings(std::move(settings));
  g_lockfile = common::lockfile_path();
  std::filesystem::create_directories(g_lockfile.parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zelvo_fuzz::write_bytes(g_lockfile, std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const client::lock_record lock = client::read_lockfile();
    if (!is_port(lock.port)) __builtin_trap();
    if (lock.protocol != "http" && lock.protocol != "https") __builtin_trap();
  } catch (const std::runtime_error&) {
    // A lockfile of another form is refused; that is the contract.
  }
  return 0;
}
