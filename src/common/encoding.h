#pragma once
// Standard Base64 and SHA-1.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Standard Base64 with padding.
std::string base64_encode(std::string_view bytes);

// The length of the Base64 text of `n` bytes.
constexpr std::size_t base64_length(std::size_t n) { return (n + 2) / 3 * 4; }

// Writes the Base64 text of `bytes` (base64_length(bytes.size()) characters, no terminator) to
// `out`, for callers that place it inside a larger buffer (a data URI).
void base64_encode_to(std::string_view bytes, char* out);

// Standard Base64 decoding in the lenient form: characters outside the alphabet are skipped,
// input after the completing padding is ignored, and a missing or wrong padding (or a lone
// final character) is a failure, reported as nullopt.
std::optional<std::string> base64_decode(std::string_view text);

// SHA-1 of the bytes as 40 lower-case hexadecimal digits.
std::string sha1_hex(std::string_view bytes);

// The raw SHA-1 digest, from the platform's cryptography (encoding_posix.cpp: OpenSSL,
// encoding_win32.cpp: Windows CNG). Throws std::runtime_error when the platform fails.
using sha1_digest = std::array<unsigned char, 20>;
sha1_digest _sha1(std::string_view bytes);

}  // namespace common
