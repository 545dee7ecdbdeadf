/*
 * Tests the PNG encoder by taking its output apart again. read_chunks walks the file and
 * recomputes the CRCs, then the first test inflates the image data with zlib and compares it row
 * by row with the input pixels. The second test checks that a placeholder is repeatable for one
 * key and differs for another.
 */
#include "emulator/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

namespace emulator {
namespace {

// Each byte goes through uint8_t first: where char is signed, a byte such as 0x89 would otherwise
// be sign-extended and spoil the higher bits.
uint32_t be32(const std::string& s, std::size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

struct chunk {
  std::string type;
  std::string data;
};

// Splits a PNG into its chunks, checking the signature and every CRC on the way.
std::vector<chunk> read_chunks(const std::string& png) {
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::vector<chunk> out;
  std::size_t at = 8;
  // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. Fewer bytes left over
  // end the loop, and the check after it reports them.
  while (at + 12 <= png.size()) {
    uint32_t len = be32(png, at);
    std::string type = png.substr(at + 4, 4);
    std::string data = png.substr(at + 8, len);
    // The CRC covers type and data but not the length field, hence the start at +4 and the len + 4
    // bytes.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.data() + at + 4), len + 4);
    EXPECT_EQ(crc, be32(png, at + 8 + len)) << "bad CRC in " << type;
    out.push_back({type, data});
    at += 12 + len;
  }
  EXPECT_EQ(at, png.size());
  return out;
}

TEST(png, encodes_pixels_that_decode_back) {
  std::string pixels = {'\x01', '\x02', '\x03', '\xff', '\x10', '\x20', '\x30', '\x80',
                        '\x00', '\x00', '\x00', '\x00', '\xaa', '\xbb', '\xcc', '\xdd',
                        '\x11', '\x22', '\x33', '\x44', '\x55', '\x66', '\x77', '\x88'};
  std::string png = encode_png_rgba(2, 3, pixels);
  auto chunks = read_chunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(be32(chunks[0].data, 0), 2u);
  EXPECT_EQ(be32(chunks[0].data, 4), 3u);
  EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x06\x00\x00\x00", 5));
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");

  // Three rows of one filter byte and two 4-byte pixels: 3 * 9 = 27 bytes.
  std::string raw(3 * (1 + 2 * 4), '\0');
  uLongf raw_len = raw.size();
  ASSERT_EQ(
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_len,
                 reinterpret_cast<const Bytef*>(chunks[1].data.data()), chunks[1].data.size()),
      Z_OK);
  ASSERT_EQ(raw_len, raw.size());
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(raw[y * 9], '\0');
    EXPECT_EQ(raw.substr(y * 9 + 1, 8), pixels.substr(y * 8, 8));
  }

  // The 24 bytes fit 2 x 3 pixels; 2 x 2 would need 16.
  EXPECT_THROW(encode_png_rgba(2, 2, pixels), std::invalid_argument);
  EXPECT_THROW(encode_png_rgba(0, 0, ""), std::invalid_argument);
}

TEST(png, placeholders_depend_only_on_the_key) {
  std::string a = placeholder_png("skins/a.png");
  EXPECT_EQ(a, placeholder_png("skins/a.png"));
  EXPECT_NE(a, placeholder_png("skins/b.png"));
  auto chunks = read_chunks(a);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(be32(chunks[0].data, 0), PLACEHOLDER_SIDE);
}

}  // namespace
}  // namespace emulator
