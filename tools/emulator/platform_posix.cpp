#include <cstdlib>
#include <stdexcept>

#include "emulator/platform.h"

namespace emulator {

void set_environment(const std::string& name, const std::string& value) {
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
    throw std::runtime_error("cannot set the environment variable " + name);
  }
}

}  // namespace emulator
