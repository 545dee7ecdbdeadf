#include <cstdlib>
#include <string>

#include "common/settings.h"

namespace common {

const char* const HOME_VARIABLE = "HOME";

settings settings_from_environment() {
  return settings_from([](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
  });
}

}  // namespace common
