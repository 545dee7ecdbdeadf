#include "common/encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesWithPadding) {
  struct row {
    const char* plain;
    const char* encoded;
  };
  const row rows[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"riot:pass", "cmlvdDpwYXNz"}};
  for (const auto& r : rows) {
    EXPECT_EQ(common::base64_encode(r.plain), r.encoded);
    EXPECT_EQ(common::base64_decode(r.encoded), std::string(r.plain));
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(common::base64_decode(common::base64_encode(all)), all);
}

TEST(Base64, LenientDecoding) {
  struct row {
    const char* input;
    std::optional<std::string> expected;
  };
  const row rows[] = {
      {"Zm9v\nYmFy", "foobar"},                // line breaks skipped
      {"Zm9v YmFy!", "foobar"},                // anything outside the alphabet skipped
      {"Zm8=", "fo"},                          // correct padding
      {"Zg==trailing", "f"},                   // data after the completing padding is ignored
      {"=Zm9v", "foo"},                        // a "=" where no padding can stand is skipped
      {"Zm8", std::nullopt},                   // padding missing
      {"Zg=", std::nullopt},                   // padding too short
      {"Z", std::nullopt},                     // a lone final character
      {"Zm9vY", std::nullopt},  {"-_-_", ""},  // URL-safe characters are not in the alphabet
  };
  for (const auto& r : rows) EXPECT_EQ(common::base64_decode(r.input), r.expected) << r.input;
}

TEST(Sha1, FortyLowerCaseHexDigits) {
  EXPECT_EQ(common::sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(common::sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
