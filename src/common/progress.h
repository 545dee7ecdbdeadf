#pragma once
// The progress callback of the long operations: each German progress text once, before its stage.

#include <functional>
#include <string>

namespace common {

using progress_callback = std::function<void(const std::string&)>;

// Calls `progress` with `text` when a callback is set.
inline void report(const progress_callback& progress, const std::string& text) {
  if (progress) progress(text);
}

}  // namespace common
