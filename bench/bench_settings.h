#pragma once
// The settings a benchmark's setup installs: the ones in use with its own changes applied.

#include <functional>
#include <utility>

#include "common/settings.h"

namespace bench {

// Installs the settings in use with `change` applied.
inline void change_settings(const std::function<void(common::settings&)>& change) {
  common::settings s = common::current_settings();
  change(s);
  common::use_settings(std::move(s));
}

}  // namespace bench
