#pragma once
// Standard Base64 and SHA-1.

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Standard Base64 with padding.
std::string base64_encode(std::string_view bytes);

// Standard Base64 decoding in the lenient form: characters outside the alphabet are skipped,
// input after the completing padding is ignored, and a missing or wrong padding (or a lone
// final character) is a failure, reported as nullopt.
std::optional<std::string> base64_decode(std::string_view text);

// SHA-1 of the bytes as 40 lower-case hexadecimal digits.
std::string sha1_hex(std::string_view bytes);

}  // namespace common
