#include "export_inventory/snapshot/image_embedding.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "support/test_support.h"

namespace export_inventory {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;
using common::parse_json;
using test_support::json_equal;

// Some rows sit right on the limits. "x.png" has exactly the 5 characters needed after the scheme
// and ".png" is one short, while "apng" has a letter where the dot must be.
TEST(IsImageLink, WholeTextCaseInsensitiveSchemeAndExtension) {
  const std::pair<std::string, bool> cases[] = {
      {"https://media.example.com/skins/abc/displayicon.png", true},
      {"http://127.0.0.1:8080/images/a.PNG", true},
      {"HTTPS://example.com/a.JpEg", true},
      {"https://example.com/a.jpg", true},
      {"https://example.com/a.webp", true},
      {"https://example.com/a.gif", true},
      {"https://example.com/ü/ä.png", true},
      {"http://x.png", true},
      {"https://a.png", true},
      // The characters before the extension may be anything but white space, a "?" too.
      {"https://example.com/a?size=1.png", true},
      {"https://.png", false},
      {"http://.png", false},
      {"https://example.com/a b.png", false},
      {"https://example.com/a\tb.png", false},
      {"https://example.com/a\u00a0b.png", false},
      {"https://example.com/a\u3000b.png", false},
      {"https://example.com/a.png?v=2", false},
      {"https://example.com/a.png#top", false},
      {"https://example.com/a.png\n", false},
      {" https://example.com/a.png", false},
      {"https://example.com/a.svg", false},
      {"https://example.com/apng", false},
      {"https://example.com/a.png.txt", false},
      {"ftp://example.com/a.png", false},
      {"data:image/png;base64,AAAA.png", false},
      {"//example.com/a.png", false},
      {"a.png", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(_is_image_link(text), expected) << text;
}

TEST(ImageFileName, Sha1OfTheLinkAndLowerCasedExtension) {
  // An empty media_type marks a row that checks only the fallback to "png"; its extension column
  // then shows the raw text after the last dot.
  const struct {
    std::string link, extension, media_type;
  } cases[] = {
      {"https://example.com/a.PNG", "png", "image/png"},
      {"https://example.com/a.jpg", "jpg", "image/jpeg"},
      {"https://example.com/a.JPEG", "jpeg", "image/jpeg"},
      {"https://example.com/a.webp", "webp", "image/webp"},
      {"https://example.com/a.gif", "gif", "image/gif"},
      {"https://example.com/a.png?v=1", "png", "image/png"},
      {"https://example.com/a.JPG?v=1.2", "png", "image/png"},
      {"https://example.com/a.svg", "png", "image/png"},
      {"https://example.com/a", "com/a", ""},
  };
  for (const auto& c : cases) {
    const std::string ext = _image_extension(c.link);
    if (c.media_type.empty()) {
      EXPECT_EQ(ext, "png") << c.link;
      continue;
    }
    EXPECT_EQ(ext, c.extension) << c.link;
    EXPECT_EQ(_image_media_type(ext), c.media_type) << c.link;
    // The expected name uses the same sha1_hex as the tested code, so this covers only how the
    // name is put together. The literal digest after the loop pins the hash itself.
    EXPECT_EQ(_image_file_name(c.link), common::sha1_hex(c.link) + "." + c.extension) << c.link;
  }
  // The digest is of the link as written, capitals included.
  EXPECT_EQ(_image_file_name("https://example.com/a.PNG"),
            "f322b11a525ac3e5a7380262afae2a93e03717ee.png");
}

TEST(IsImageData, OnlyTheSignaturesOfTheEmbeddedFormats) {
  using namespace std::string_view_literals;
  const struct {
    // Views made from sv literals keep their zero bytes. As a plain C string the WebP row would
    // end after "RIFF\x24", before its "WEBP" mark.
    std::string_view bytes;
    bool image;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, true},
      {"\xff\xd8\xff\xe0\0\x10JFIF"sv, true},
      {"GIF89a\x01\0"sv, true},
      {"GIF87a"sv, true},
      {"RIFF\x24\0\0\0WEBPVP8 "sv, true},
      {""sv, false},
      {"\x89PNG\r\n"sv, false},  // cut short
      {"RIFF\x24\0\0\0WAVEfmt "sv, false},
      {"<html><body>Bad Gateway</body></html>"sv, false},
      {R"({"unexpected": "wrong-shape"})"sv, false},
      {"GIF90a"sv, false},
  };
  for (const auto& c : cases) {
    // The bytes are printed in escaped form, since they contain control characters and zeros.
    EXPECT_EQ(_is_image_data(c.bytes), c.image) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(ImageFolders, CacheBelowTheDataFolderShippedBesideTheProgram) {
  // Needed before any path is built, as the cache folder is worked out from HOME on each call.
  test_support::isolated_home home;
  const std::string link = "https://example.com/x.webp";
  EXPECT_EQ(_image_cache_path(link),
            home.home / ".valorant-zelvo" / "cache" / "images" / _image_file_name(link));
  EXPECT_EQ(_bundled_image_path(link),
            common::resource_dir() / "bundled_images" / _image_file_name(link));
}

TEST(CollectImageUrls, DistinctLinksOfTextValuesInOrder) {
  // The link used as an object key must not be collected, b.png occurs twice but counts once, and
  // the SVG link is no image link.
  const json::value tree = parse_json(R"({
    "https://k.example/key.png": "https://v.example/b.png",
    "list": ["https://v.example/a.jpg", 5, null, true, {"x": "https://v.example/b.png"}],
    "other": "https://v.example/c.svg",
    "again": "https://v.example/a.jpg"
  })");
  // Starts with a link that also occurs in the tree, to show that known links are not added a
  // second time.
  std::vector<std::string> found{"https://v.example/a.jpg"};
  _collect_image_urls(tree, found);
  EXPECT_EQ(found,
            (std::vector<std::string>{"https://v.example/a.jpg", "https://v.example/b.png"}));
}

// A private data folder; image links point at a closed port, so a download attempt fails at once
// (and shows in the progress texts). The catalogue setting names that origin, as it names the
// emulator's in the integration tests, so its links may be fetched at all.
class EmbedImages : public ::testing::Test {
 protected:
  test_support::isolated_home home;
  test_support::scoped_settings settings{[](common::settings& s) {
    s.retry_backoff = 0;
    s.catalogue_url = "http://127.0.0.1:1/catalogue";
  }};
  std::vector<std::string> texts;
  common::progress_callback progress = [this](const std::string& t) { texts.push_back(t); };

  // Writes the file directly, without the signature check a download goes through. That is why
  // contents such as "jpg-bytes" work here: reading a cached file does not examine its format.
  static void cache(const std::string& link, std::string_view bytes) {
    common::write_file_atomic(_image_cache_path(link), bytes);
  }
  // Builds the expected text with base64_encode, a different entry point from the base64_encode_to
  // that the embedding uses.
  static std::string uri(std::string_view media_type, std::string_view bytes) {
    return "data:" + std::string(media_type) + ";base64," + common::base64_encode(bytes);
  }
};

TEST_F(EmbedImages, SnapshotWithoutLinksIsReturnedUnchangedSilently) {
  // Every link here narrowly fails the rule: an SVG, a query behind the extension, and a blank
  // inside.
  const json::object snapshot = parse_json(R"({
    "puuid": "p", "inventory": {"skins": [{"icon": "https://example.com/a.svg", "n": 1.5}]},
    "shop": {"link": "https://example.com/a.png?x=1", "blank": "https://example.com/a b.png"},
    "nothing": null
  })")
                                    .as_object();
  EXPECT_TRUE(json_equal(embed_images_as_data_uris(snapshot, progress), snapshot));
  EXPECT_TRUE(texts.empty());
  // Not even the folder may appear, since the function returns before doing any file work.
  EXPECT_FALSE(fs::exists(image_cache_dir()));
}

TEST_F(EmbedImages, CachedLinksAreEmbeddedWithoutDownloadKeysAndOrderKept) {
  const std::string png = "http://127.0.0.1:1/images/a.PNG";
  const std::string jpg = "http://127.0.0.1:1/images/b.jpg";
  const std::string jpeg = "http://127.0.0.1:1/images/c.jpeg";
  const std::string webp = "http://127.0.0.1:1/images/d.webp";
  const std::string gif = "http://127.0.0.1:1/images/e.gif";
  // The length 10 is given because the content holds a zero byte: 8 signature bytes, then 0x00 and
  // 0xFF. Without it the string would stop at the zero.
  cache(png, std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
  cache(jpg, "jpg-bytes");
  cache(jpeg, "jpeg-bytes!");
  // An empty file still counts as present and yields a URI with nothing after ";base64,".
  cache(webp, "");
  cache(gif, "GIF89a");
  json::object snapshot;
  // This link is a value twice, here and in the nested array, so one place receives a copy and the
  // last one the moved URI. Both must end up equal.
  snapshot["z"] = png;
  // The link as a key is left alone, and so is this value, which contains the link but is not
  // equal to it.
  snapshot[png] = "key stays, value too: " + png;
  snapshot["list"] = json::array{jpg, 1, jpeg, json::array{webp, png}, nullptr};
  snapshot["obj"] = json::object{{"b", gif}, {"a", false}, {"svg", "http://127.0.0.1:1/x.svg"}};

  const json::object result = embed_images_as_data_uris(snapshot, progress);

  json::object expected;
  expected["z"] = uri("image/png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
  expected[png] = "key stays, value too: " + png;
  expected["list"] =
      json::array{uri("image/jpeg", "jpg-bytes"), 1, uri("image/jpeg", "jpeg-bytes!"),
                  json::array{uri("image/webp", ""), expected["z"]}, nullptr};
  expected["obj"] = json::object{
      {"b", uri("image/gif", "GIF89a")}, {"a", false}, {"svg", "http://127.0.0.1:1/x.svg"}};
  EXPECT_TRUE(json_equal(result, expected));
  EXPECT_TRUE(texts.empty());
  // The caller's record is its own: only the returned one changed.
  EXPECT_EQ(snapshot.at("z").as_string(), png);
}

TEST_F(EmbedImages, ShippedFileWinsOverTheCache) {
  // A link of this process alone, so the shipped file beside the test binary is ours to remove.
  const std::string link =
      "http://127.0.0.1:1/shipped/" + std::to_string(common::current_process_id()) + ".png";
  const fs::path shipped = _bundled_image_path(link);
  // Removes the shipped file even when the test ends early, because the resource folder is not
  // part of the isolated home. The error_code overload keeps the destructor from throwing.
  struct remove_after {
    fs::path path;
    ~remove_after() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } guard{shipped};
  // The two files differ in content, so the resulting URI tells which one was read.
  common::write_file_atomic(shipped, "shipped");
  cache(link, "cached");

  json::object snapshot{{"icon", link}};
  EXPECT_TRUE(json_equal(embed_images_as_data_uris(snapshot, progress),
                         json::object{{"icon", uri("image/png", "shipped")}}));
  EXPECT_TRUE(texts.empty());

  // Shipped alone is enough too: nothing is downloaded.
  fs::remove(_image_cache_path(link));
  // `snapshot` still holds the link, as the first call worked on a copy.
  EXPECT_TRUE(json_equal(embed_images_as_data_uris(snapshot, progress),
                         json::object{{"icon", uri("image/png", "shipped")}}));
  EXPECT_TRUE(texts.empty());
  EXPECT_FALSE(fs::exists(_image_cache_path(link)));
}

TEST_F(EmbedImages, UnreachableLinksStayLinksAndAreCountedOnce) {
  const std::string cached = "http://127.0.0.1:1/images/ok.png";
  const std::string gone1 = "http://127.0.0.1:1/images/gone1.png";
  const std::string gone2 = "http://127.0.0.1:1/images/gone2.gif";
  cache(cached, "ok");
  // gone1 stands in two places but is one distinct link. With gone2 that makes 2 missing images,
  // and the cached one is not counted.
  json::object snapshot{{"a", gone1}, {"b", json::array{gone2, gone1, cached}}};
  const json::object result = embed_images_as_data_uris(snapshot, progress);
  EXPECT_TRUE(json_equal(
      result,
      json::object{{"a", gone1}, {"b", json::array{gone2, gone1, uri("image/png", "ok")}}}));
  EXPECT_EQ(texts, std::vector<std::string>{"Lade 2 neue Bilder herunter (parallel, einmalig)..."});
  // A failed request leaves no file behind, so a later run tries the link again.
  EXPECT_FALSE(fs::exists(_image_cache_path(gone1)));
  // Without a callback the same happens silently.
  EXPECT_TRUE(json_equal(embed_images_as_data_uris(snapshot), result));
}

// Without that setting a link to this machine is refused: not asked for, not counted as a
// missing image, and not taken from the download cache either.
TEST_F(EmbedImages, LocalLinksWithoutTheTestSettingAreNeitherFetchedNorTakenFromTheCache) {
  test_support::scoped_settings real_catalogue{
      [](common::settings& s) { s.catalogue_url.clear(); }};
  const std::string link = "http://127.0.0.1:1/images/ok.png";
  cache(link, "ok");
  json::object snapshot{{"icon", link}};
  EXPECT_TRUE(json_equal(embed_images_as_data_uris(snapshot, progress), snapshot));
  EXPECT_TRUE(texts.empty());
}

TEST_F(EmbedImages, UnreadableCacheFileLeavesTheLink) {
  const std::string link = "http://127.0.0.1:1/images/folder.png";
  fs::create_directories(_image_cache_path(link));  // a folder where the file should be
  json::object snapshot{{"icon", link}};
  EXPECT_TRUE(json_equal(embed_images_as_data_uris(snapshot, progress), snapshot));
  // A folder is not a regular file, so the link counts as missing and a download is announced. The
  // request fails, reading the folder fails too, and the link stays.
  EXPECT_EQ(texts, std::vector<std::string>{"Lade 1 neue Bilder herunter (parallel, einmalig)..."});
}

}  // namespace
}  // namespace export_inventory
