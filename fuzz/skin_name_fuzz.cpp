// libFuzzer target: the cleaning of skin level names (export_inventory::clean_skin_name and
// find_level_suffix), which every name of the catalogue and the store passes through.
//
// The cleaned name is a piece of the input that holds no level suffix any more and has no
// white space at either end; a name in UTF-8 stays UTF-8 (white space is never cut inside a
// character). A violation, an exception, a crash or a sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export_inventory/inventory/skin_name.h"
#include "utf8_check.h"

namespace {

bool is_ascii_space(char c) { return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::size_t suffix = export_inventory::find_level_suffix(name);
  if (suffix != std::string_view::npos && suffix >= name.size()) __builtin_trap();

  const std::string cleaned = export_inventory::clean_skin_name(name);
  if (cleaned.size() > name.size()) __builtin_trap();
  if (!cleaned.empty()) {
    if (name.find(cleaned) == std::string_view::npos) __builtin_trap();
    if (suffix != std::string_view::npos && cleaned.size() > suffix) __builtin_trap();
    if (is_ascii_space(cleaned.front()) || is_ascii_space(cleaned.back())) __builtin_trap();
  }
  if (export_inventory::find_level_suffix(cleaned) != std::string_view::npos) __builtin_trap();
  if (zelvo_fuzz::is_utf8(name) && !zelvo_fuzz::is_utf8(cleaned)) __builtin_trap();
  return 0;
}
