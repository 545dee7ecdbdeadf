// libFuzzer target: the Base64 decoder (common::base64_decode), which reads the pages' images
// and videos from the bridge.
//
// Whatever it accepts must survive a round trip: the decoded bytes, encoded again, decode to the
// same bytes, and base64_encode_to writes the same text as base64_encode. The input's bytes
// themselves must round trip through encoding too. A mismatch, a crash or a sanitizer report is a
// finding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/encoding.h"

namespace {

void check_round_trip(std::string_view bytes) {
  const std::string text = common::base64_encode(bytes);
  if (text.size() != common::base64_length(bytes.size())) __builtin_trap();
  std::string placed(text.size(), '\0');
  common::base64_encode_to(bytes, placed.data());
  if (placed != text) __builtin_trap();
  const std::optional<std::string> back = common::base64_decode(text);
  if (!back || *back != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> decoded = common::base64_decode(text);
  if (decoded) {
    // Four characters give at most three bytes.
    if (decoded->size() > text.size() / 4 * 3) __builtin_trap();
    check_round_trip(*decoded);
  }
  check_round_trip(text);
  return 0;
}
