#include <process.h>
#include <stdlib.h>

#include <stdexcept>

#include "emulator/platform.h"

namespace emulator {

long current_process_id() { return static_cast<long>(::_getpid()); }

void set_environment(const std::string& name, const std::string& value) {
  if (::_putenv_s(name.c_str(), value.c_str()) != 0) {
    throw std::runtime_error("cannot set the environment variable " + name);
  }
}

}  // namespace emulator
