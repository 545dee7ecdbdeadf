#pragma once
// A tiny PNG encoder (8-bit RGBA, no interlace) on zlib, and the placeholder images the emulator
// serves for image links that have no file in the world.

#include <cstdint>
#include <string>
#include <string_view>

namespace emulator {

// Encodes `rgba` (width * height * 4 bytes, rows from the top, each pixel R, G, B, A) as a PNG
// file. Throws std::invalid_argument when the size does not match or a side is 0, and
// std::runtime_error when compression fails.
std::string encode_png_rgba(uint32_t width, uint32_t height, std::string_view rgba);

// A PNG of PLACEHOLDER_SIDE x PLACEHOLDER_SIDE pixels in a colour derived from `key` (a frame in a
// darker shade around a filled square). The same key always gives the same bytes.
inline constexpr uint32_t PLACEHOLDER_SIDE = 32;
std::string placeholder_png(std::string_view key);

}  // namespace emulator
