// English names and embedded images against the emulator: the realistic world's snapshot
// exported with every image link embedded, a second export without any image traffic, and the
// failures of single images.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "common/json.h"
#include "common/text.h"
#include "emulator/generator/generate.h"
#include "emulator/png.h"
#include "export_inventory/inventory/skin_name.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "export_inventory/snapshot/image_embedding.h"
#include "support/emulator_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
namespace ei = export_inventory;
using test_support::json_equal;
using test_support::write_world_file;

constexpr std::string_view PREPARE =
    "Bereite Bilder vor (einmalig laden, danach dauerhaft lokal gespeichert)...";

// Every text value of the tree, with the number of times it occurs.
void texts_of(const json::value& v, std::map<std::string, int>& out) {
  if (v.is_object()) {
    for (const auto& m : v.get_object()) texts_of(m.value(), out);
  } else if (v.is_array()) {
    for (const auto& e : v.get_array()) texts_of(e, out);
  } else if (v.is_string()) {
    ++out[std::string(v.get_string())];
  }
}

class SnapshotImages : public test_support::emulator_test {
 protected:
  std::vector<std::string> texts;
  ei::progress_callback progress = [this](const std::string& t) { texts.push_back(t); };

  size_t image_requests() const { return requests_to("/images/"); }
};

TEST_F(SnapshotImages, RealisticWorldEmbedsEveryLinkOnceAndThenFromTheCache) {
  emulator::generate_world(world, 20260307, emulator::world_size::realistic);
  start_emulator();

  const json::object first = ei::build_snapshot("eu", progress);

  // No image link is left: every one the world's catalogue gives resolves.
  std::vector<std::string> left;
  ei::_collect_image_urls(first, left);
  EXPECT_TRUE(left.empty()) << left.size() << " links left, e.g. " << left.front();

  // Each distinct link was downloaded exactly once, and the notice counted them.
  std::map<std::string, int> fetched;
  for (const auto& r : server->requests()) {
    if (common::starts_with(r.path, "/images/")) {
      EXPECT_EQ(r.status, 200) << r.path;
      ++fetched[r.path];
    }
  }
  EXPECT_GE(fetched.size(), 200u);
  for (const auto& [path, n] : fetched) EXPECT_EQ(n, 1) << path;
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], PREPARE);
  EXPECT_EQ(texts.back(), "Lade " + std::to_string(fetched.size()) +
                              " neue Bilder herunter (parallel, einmalig)...");

  // An embedded icon holds the very image the host served for its link.
  const json::object& skin =
      common::get_array(first.at("inventory"), "skin_levels").at(0).as_object();
  const std::string icon = common::get_string(skin, "icon");
  ASSERT_TRUE(common::starts_with(icon, "data:image/png;base64,")) << icon.substr(0, 80);
  bool matched = false;
  for (const auto& [path, n] : fetched) {
    if (icon == "data:image/png;base64," +
                    common::base64_encode(emulator::placeholder_png(path.substr(8)))) {
      matched = true;
    }
  }
  EXPECT_TRUE(matched);

  // English names: every skin level gains the English list's cleaned name, after its members.
  std::map<std::string, std::string> english;
  const json::value english_levels =
      common::parse_json(common::read_file(world / "catalogue/v1/weapons/skinlevels.json"));
  for (const auto& e : common::get_array(english_levels, "data")) {
    english[common::to_lower_ascii(common::get_string(e, "uuid"))] =
        ei::clean_skin_name(common::get_string(e, "displayName"));
  }
  size_t named = 0;
  for (const auto& item : common::get_array(first.at("inventory"), "skin_levels")) {
    const auto& obj = item.as_object();
    const auto it = english.find(common::to_lower_ascii(common::get_string(obj, "id")));
    if (it == english.end() || it->second.empty()) continue;
    ++named;
    EXPECT_EQ(common::get_string(obj, "name_en"), it->second);
    EXPECT_EQ((obj.end() - 1)->key(), "name_en");
  }
  EXPECT_GT(named, 100u);

  // The second export finds every image in the cache: no image request, no download notice,
  // and the same images.
  server->clear_requests();
  texts.clear();
  const json::object second = ei::build_snapshot("eu", progress);
  EXPECT_EQ(image_requests(), 0u);
  EXPECT_EQ(requests_to("/catalogue/"), 0u);
  EXPECT_EQ(texts.back(), PREPARE);
  std::map<std::string, int> a, b;
  texts_of(first.at("inventory"), a);
  texts_of(second.at("inventory"), b);
  EXPECT_TRUE(a == b);
}

TEST_F(SnapshotImages, FailingImagesStayLinksAndTheRestIsEmbedded) {
  start_emulator();
  const std::string base = server->http_base() + "/images/";
  const std::string ok = base + "ok/a.png";
  const std::string missing = base + "missing/b.jpg";  // no file and not a png: 404
  const std::string broken = base + "broken/c.png";
  server->set_fault(emulator::fault::parse("GET /images/broken/* status=404"));
  const std::string jpeg_bytes("\xff\xd8\xff\xe0 jpeg bytes", 15);
  common::write_file_atomic(world / "images/photo/d.JPEG", jpeg_bytes);
  const std::string photo = base + "photo/d.JPEG";
  common::write_file_atomic(world / "images/empty/e.png", "");
  const std::string empty = base + "empty/e.png";  // 200 with no body: not kept
  common::write_file_atomic(world / "images/page/f.png", "<html>Bad Gateway</html>");
  const std::string page = base + "page/f.png";  // 200 with an error page: not kept

  json::object snapshot{{"a", ok},
                        {"b", json::array{missing, broken, ok, photo}},
                        {"c", broken},
                        {"d", empty},
                        {"e", page}};
  const json::object result = ei::embed_images_as_data_uris(snapshot, progress);

  const std::string ok_uri =
      "data:image/png;base64," + common::base64_encode(emulator::placeholder_png("ok/a.png"));
  EXPECT_TRUE(json_equal(
      result, json::object{
                  {"a", ok_uri},
                  {"b", json::array{missing, broken, ok_uri,
                                    "data:image/jpeg;base64," + common::base64_encode(jpeg_bytes)}},
                  {"c", broken},
                  {"d", empty},
                  {"e", page}}));
  EXPECT_EQ(texts, std::vector<std::string>{"Lade 6 neue Bilder herunter (parallel, einmalig)..."});
  EXPECT_EQ(image_requests(), 6u);  // a 404 is not retried
  EXPECT_FALSE(fs::exists(ei::_image_cache_path(broken)));
  EXPECT_FALSE(fs::exists(ei::_image_cache_path(empty)));
  EXPECT_FALSE(fs::exists(ei::_image_cache_path(page)));
  EXPECT_EQ(common::read_file(ei::_image_cache_path(photo)), jpeg_bytes);

  // Only the failed ones are asked for again.
  server->clear_requests();
  texts.clear();
  EXPECT_TRUE(json_equal(ei::embed_images_as_data_uris(snapshot, progress), result));
  EXPECT_EQ(texts, std::vector<std::string>{"Lade 4 neue Bilder herunter (parallel, einmalig)..."});
  EXPECT_EQ(image_requests(), 4u);
}

// Each image answer is held back 1.5 s: the first 24 downloads are all under way before any of
// them ends, and the 25th waits for a free worker.
TEST_F(SnapshotImages, AtMostTwentyFourDownloadsRunAtOnce) {
  start_emulator();
  server->set_fault(emulator::fault::parse("GET /images/slow/* delay=1500"));
  json::array links;
  for (int i = 0; i < 25; ++i) {
    links.emplace_back(server->http_base() + "/images/slow/" + std::to_string(i) + ".png");
  }
  const json::object result = ei::embed_images_as_data_uris(json::object{{"icons", links}});
  std::vector<int64_t> received;
  for (const auto& r : server->requests()) received.push_back(r.time_ms);
  ASSERT_EQ(received.size(), 25u);
  std::sort(received.begin(), received.end());
  EXPECT_LT(received[23] - received[0], 1500);
  EXPECT_GE(received[24] - received[0], 1500);
  std::vector<std::string> left;
  ei::_collect_image_urls(result, left);
  EXPECT_TRUE(left.empty());
}

TEST_F(SnapshotImages, RetriedStatusesAreRetriedThenGivenUp) {
  start_emulator();
  const std::string base = server->http_base() + "/images/";
  server->set_fault(emulator::fault::parse("GET /images/flaky/* sequence=503,200"));
  server->set_fault(emulator::fault::parse("GET /images/down/* status=503"));
  json::object snapshot{{"a", base + "flaky/a.png"}, {"b", base + "down/b.png"}};
  const json::object result = ei::embed_images_as_data_uris(snapshot, progress);
  EXPECT_TRUE(common::starts_with(common::get_string(result, "a"), "data:image/png;base64,"));
  EXPECT_EQ(common::get_string(result, "b"), base + "down/b.png");
  EXPECT_EQ(requests_to("/images/down/"), 4u);
}

TEST_F(SnapshotImages, CacheFolderThatCannotBeWrittenEndsTheEmbedding) {
  start_emulator();
  // A file where the image folder should be: no image can be kept.
  common::write_file_atomic(ei::image_cache_dir(), "not a folder");
  std::vector<json::value> links;
  for (int i = 0; i < 30; ++i)
    links.emplace_back(server->http_base() + "/images/w/" + std::to_string(i) + ".png");
  json::object snapshot{{"icons", json::array(links.begin(), links.end())}};
  EXPECT_THROW(ei::embed_images_as_data_uris(snapshot, progress), std::exception);
  // Every worker finished its links before the failure came through.
  EXPECT_EQ(image_requests(), 30u);
}

// Under the setting that points the program at the emulator, only the emulator's own origin is
// open to image links. Links to another server on this machine, to the local network or to a
// link-local address, a name for the emulator other than the setting's, and redirects to any of
// them are not fetched: they stay links and nothing of them lands in the image cache. Redirects
// within the emulator's origin are followed, and its images embed.
TEST_F(SnapshotImages, LocalAndPrivateLinksAndRedirectsThereAreNotFetched) {
  start_emulator();
  // Another program on this machine that would answer every image link.
  emulator::emulator_options other_options;
  other_options.world = world;
  other_options.write_lockfile = false;
  emulator::emulator_server other(other_options);
  other.start();

  const std::string own = server->http_base() + "/images/";
  const std::string elsewhere = other.http_base() + "/images/";
  server->set_fault(emulator::fault::parse("GET /images/moved/* redirect=" + elsewhere + "a.png"));
  server->set_fault(
      emulator::fault::parse("GET /images/inward/* redirect=https://192.168.0.1/router.png"));
  server->set_fault(emulator::fault::parse("GET /images/hop/* redirect=" + own + "ok/hop.png"));

  const std::string ok = own + "ok/a.png";
  const std::string hop = own + "hop/b.png";
  const std::vector<std::string> refused = {
      own + "moved/c.png",
      own + "inward/d.png",
      elsewhere + "e.png",
      "http://localhost:" + std::to_string(server->http_port()) + "/images/ok/f.png",
      "https://10.0.0.1/g.png",
      "https://169.254.169.254/latest/meta-data.png",
      "https://[::ffff:127.0.0.1]:" + std::to_string(other.http_port()) + "/images/h.png",
      "http://203.0.113.5/i.png",
  };
  // What an older version fetched for such a link is not embedded from the cache either.
  const std::string fetched_before = elsewhere + "before.png";
  common::write_file_atomic(ei::_image_cache_path(fetched_before), "\x89PNG\r\n\x1a\nlocal");
  json::array links{ok, hop, fetched_before};
  for (const std::string& link : refused) links.emplace_back(link);
  const json::object result = ei::embed_images_as_data_uris(json::object{{"links", links}});

  const auto uri = [](std::string_view key) {
    return "data:image/png;base64," + common::base64_encode(emulator::placeholder_png(key));
  };
  json::array expected{uri("ok/a.png"), uri("ok/hop.png"), fetched_before};
  for (const std::string& link : refused) expected.emplace_back(link);
  EXPECT_TRUE(json_equal(result, json::object{{"links", expected}}));

  EXPECT_TRUE(other.requests().empty()) << other.requests().front().path;
  EXPECT_EQ(requests_to("/images/ok/f.png"), 0u);
  EXPECT_EQ(requests_to("/images/moved/"), 1u);  // asked once: a refusal is not retried
  size_t cached = 0;
  for (const auto& entry : fs::directory_iterator(ei::image_cache_dir())) {
    (void)entry;
    ++cached;
  }
  EXPECT_EQ(cached, 3u);
  for (const std::string& link : refused) EXPECT_FALSE(fs::exists(ei::_image_cache_path(link)));
  other.stop();
}

// A PNG-looking image of exactly `size` bytes.
std::string image_of(size_t size) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes.resize(size, 'p');
  return bytes;
}

// An image host cannot fill the disk or the memory: an image over the cap is not kept, one
// export's downloads stop at its total (the rest wait for the next export), and the cache keeps
// its bound.
TEST_F(SnapshotImages, ImageSizesAndOneExportsDownloadsAreBounded) {
  write_world_file(world, "images/big/fits.png", image_of(ei::IMAGE_MAX_BYTES));
  write_world_file(world, "images/big/over.png", image_of(ei::IMAGE_MAX_BYTES + 1));
  for (const char* name : {"a", "b", "c"})
    write_world_file(world, std::string("images/share/") + name + ".png", image_of(6000));
  start_emulator();
  const std::string base = server->http_base() + "/images/";

  const json::object big = ei::embed_images_as_data_uris(
      json::object{{"fits", base + "big/fits.png"}, {"over", base + "big/over.png"}});
  EXPECT_EQ(common::get_string(big, "fits"),
            "data:image/png;base64," + common::base64_encode(image_of(ei::IMAGE_MAX_BYTES)));
  EXPECT_EQ(common::get_string(big, "over"), base + "big/over.png");
  EXPECT_FALSE(fs::exists(ei::_image_cache_path(base + "big/over.png")));

  // Three images of 6000 bytes against a total of 10000: one fits, two cannot.
  const json::array shared{base + "share/a.png", base + "share/b.png", base + "share/c.png"};
  ei::image_limits small;
  small.per_export = 10000;
  const json::object first = ei::embed_images_as_data_uris(json::object{{"s", shared}}, {}, small);
  std::vector<std::string> left;
  ei::_collect_image_urls(first, left);
  EXPECT_GE(left.size(), 2u);
  size_t kept = 0;
  for (const auto& link : shared) kept += fs::exists(ei::_image_cache_path(link.as_string()));
  EXPECT_EQ(kept, 3 - left.size());

  // The next exports fetch what was left.
  for (int export_number = 0; export_number < 3 && !left.empty(); ++export_number) {
    left.clear();
    ei::_collect_image_urls(ei::embed_images_as_data_uris(json::object{{"s", shared}}, {}, small),
                            left);
  }
  EXPECT_TRUE(left.empty());
}

// The cache is bounded after an export's downloads: the least recently used images go first, an
// old image this export used counts as recent, and files that are not our images stay.
TEST_F(SnapshotImages, TheImageCacheDropsTheLeastRecentlyUsedImagesBeyondItsBound) {
  start_emulator();
  const std::string base = server->http_base() + "/images/";
  const fs::path dir = ei::image_cache_dir();
  const auto days_ago = [](int days) {
    return fs::file_time_type::clock::now() - std::chrono::hours(24 * days);
  };
  const std::string used = base + "old/used.png";  // in the cache, and in this snapshot
  common::write_file_atomic(ei::_image_cache_path(used), image_of(1000));
  fs::last_write_time(ei::_image_cache_path(used), days_ago(9));
  std::vector<fs::path> unused;
  for (int i = 0; i < 3; ++i) {
    unused.push_back(ei::_image_cache_path(base + "old/" + std::to_string(i) + ".png"));
    common::write_file_atomic(unused.back(), image_of(1000));
    fs::last_write_time(unused.back(), days_ago(5 - i));  // unused[0] is the oldest
  }
  common::write_file_atomic(dir / "notes.txt", std::string(5000, 'n'));
  fs::last_write_time(dir / "notes.txt", days_ago(30));

  const std::string fresh = base + "new/a.png";
  ei::image_limits limits;
  limits.cache = 1000 + 2 * 1000 + emulator::placeholder_png("new/a.png").size();
  const json::object result =
      ei::embed_images_as_data_uris(json::object{{"a", used}, {"b", fresh}}, {}, limits);
  EXPECT_TRUE(common::starts_with(common::get_string(result, "a"), "data:image/png;base64,"));
  EXPECT_TRUE(common::starts_with(common::get_string(result, "b"), "data:image/png;base64,"));

  EXPECT_TRUE(fs::exists(ei::_image_cache_path(used)));
  EXPECT_TRUE(fs::exists(ei::_image_cache_path(fresh)));
  EXPECT_FALSE(fs::exists(unused[0]));
  EXPECT_TRUE(fs::exists(unused[1]));
  EXPECT_TRUE(fs::exists(unused[2]));
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));

  // Without downloads the cache is not looked through again.
  limits.cache = 0;
  ei::embed_images_as_data_uris(json::object{{"a", used}}, {}, limits);
  EXPECT_TRUE(fs::exists(unused[1]));
}

}  // namespace
