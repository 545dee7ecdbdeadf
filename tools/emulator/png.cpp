#include "emulator/png.h"

#include <zlib.h>

#include <stdexcept>

namespace emulator {

namespace {

void put_u32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>((v >> 24) & 0xff));
  out.push_back(static_cast<char>((v >> 16) & 0xff));
  out.push_back(static_cast<char>((v >> 8) & 0xff));
  out.push_back(static_cast<char>(v & 0xff));
}

void put_chunk(std::string& out, const char type[4], std::string_view data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body.append(data);
  out.append(body);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  put_u32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::string encode_png_rgba(uint32_t width, uint32_t height, std::string_view rgba) {
  if (width == 0 || height == 0 || uint64_t{width} * height * 4 != rgba.size()) {
    throw std::invalid_argument("encode_png_rgba: pixel data does not match the size");
  }
  // Each row is preceded by its filter type; 0 (none) keeps the encoder trivial, and zlib does
  // well enough on the flat images we make.
  std::string raw;
  raw.reserve(rgba.size() + height);
  std::size_t row = std::size_t{width} * 4;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw.append(rgba.substr(y * row, row));
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("encode_png_rgba: compression failed");
  }
  packed.resize(packed_size);

  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header.push_back(8);  // bit depth
  header.push_back(6);  // colour type: RGBA
  header.push_back(0);  // compression: deflate
  header.push_back(0);  // filter method
  header.push_back(0);  // no interlace

  std::string out("\x89PNG\r\n\x1a\n", 8);
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});
  return out;
}

std::string placeholder_png(std::string_view key) {
  // FNV-1a: stable across platforms and runs, unlike std::hash.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Keep the fill in the middle range so that the darker frame stays visible.
  unsigned char r = static_cast<unsigned char>(64 + (h & 0x7f));
  unsigned char g = static_cast<unsigned char>(64 + ((h >> 8) & 0x7f));
  unsigned char b = static_cast<unsigned char>(64 + ((h >> 16) & 0x7f));
  const uint32_t side = PLACEHOLDER_SIDE;
  std::string pixels;
  pixels.reserve(std::size_t{side} * side * 4);
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      bool frame = x < 2 || y < 2 || x >= side - 2 || y >= side - 2;
      pixels.push_back(static_cast<char>(frame ? r / 2 : r));
      pixels.push_back(static_cast<char>(frame ? g / 2 : g));
      pixels.push_back(static_cast<char>(frame ? b / 2 : b));
      pixels.push_back(static_cast<char>(0xff));
    }
  }
  return encode_png_rgba(side, side, pixels);
}

}  // namespace emulator
