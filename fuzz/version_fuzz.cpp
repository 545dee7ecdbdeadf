// libFuzzer target: the version comparison of the update check (client::_version_tuple, compared
// lexicographically as check_for_update does). The input is two version texts separated by the
// first line break.
//
// Every "."-separated part gives exactly one number, and the comparison must be a strict order
// (never both a < b and b < a; equal texts compare equal). A crash or a sanitizer report (an
// overflow while reading a long number) is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "client/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\n');
  const std::string_view a = text.substr(0, cut);
  const std::string_view b = cut == std::string_view::npos ? "2.1" : text.substr(cut + 1);

  const std::vector<int64_t> ta = client::_version_tuple(a);
  const std::vector<int64_t> tb = client::_version_tuple(b);
  if (ta.size() != static_cast<std::size_t>(std::count(a.begin(), a.end(), '.')) + 1) {
    __builtin_trap();
  }
  if (ta < tb && tb < ta) __builtin_trap();
  if (a == b && ta != tb) __builtin_trap();
  (void)(ta > client::_version_tuple(client::APP_VERSION));
  return 0;
}
