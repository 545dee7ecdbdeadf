/*
 * Checks how request paths turn into files and how page requests are answered, against a real
 * folder tree on disk. The fixture builds that tree anew for each test, with a file next to the
 * web folder and links leading both in and out of it. Path tests call resolve_static_path
 * directly, while answer tests go through serve_static and look at status, headers and body.
 */
#include "valorant_zelvo_app/static_files.h"

#include <gtest/gtest.h>

#include "common/paths.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace valorant_zelvo_app;

class StaticFiles : public ::testing::Test {
 protected:
  test_support::temp_dir dir;
  // Members initialise in declaration order, so dir must stay declared above web, which is built
  // from its path.
  fs::path web = dir.path() / "web";

  void SetUp() override {
    common::write_file_atomic(web / "app_ui.html", "<!doctype html>");
    common::write_file_atomic(web / "bridge.js", "export {}");
    common::write_file_atomic(web / "img" / "rang 1.png", "png");
    common::write_file_atomic(dir.path() / "secret.txt", "geheim");
    // Links come after the files because web/ must exist by then. These overloads throw on
    // failure, so a system that denies link creation fails each test of the fixture.
    fs::create_directory_symlink(dir.path(), web / "raus");
    fs::create_symlink(dir.path() / "secret.txt", web / "link.txt");
    fs::create_symlink(web / "bridge.js", web / "alias.js");
  }

  static net::http_request get(std::string target) {
    net::http_request r;
    r.method = "GET";
    r.target = std::move(target);
    return r;
  }
};

TEST_F(StaticFiles, ServesFilesInsideTheFolder) {
  struct row {
    const char* path;
    fs::path file;
  };
  const row rows[] = {
      {"/app_ui.html", "app_ui.html"},
      {"/", "app_ui.html"},
      {"/img/rang%201.png", "img/rang 1.png"},
      {"/alias.js", "bridge.js"},  // a link that stays inside
  };
  for (const auto& r : rows) {
    auto resolved = resolve_static_path(web, r.path);
    // Has to be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(resolved) << r.path;
    // canonical follows links on the expected side too, so /alias.js must yield the path of
    // bridge.js, and a temp folder that is itself reached through a link still compares equal.
    EXPECT_EQ(*resolved, fs::canonical(web / r.file)) << r.path;
  }
}

TEST_F(StaticFiles, RefusesEverythingOutside) {
  // Dot segments are refused even where the result would stay inside, as in /img/../app_ui.html.
  // Escapes count after decoding: /%2Fetc%2Fpasswd becomes //etc/passwd. /raus/secret.txt and
  // /link.txt look harmless as text and are caught only by following the links.
  const char* refused[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/img/../app_ui.html",
      "/img/%2E%2E/%2e%2e/secret.txt",
      "//etc/passwd",
      "/%2Fetc%2Fpasswd",
      "/raus/secret.txt",
      "/link.txt",
      "/img",
      "/img/",
      "/nichts.html",
      "/app_ui.html%00.png",
      "/..%5csecret.txt",
      "/C:%5cWindows",
      "app_ui.html",
      "",
      "/./app_ui.html",
  };
  for (const char* path : refused) EXPECT_FALSE(resolve_static_path(web, path)) << path;
}

constexpr uint16_t PORT = 8931;

// The pointer refers into r and is valid only as long as r is. A missing header gives "", which
// fails the comparisons below instead of crashing them.
const char* header_of(const net::http_response& r, std::string_view name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v.c_str();
  }
  return "";
}

TEST_F(StaticFiles, EveryAnswerForbidsFramingAndForeignSites) {
  net::http_request from_elsewhere = get("/app_ui.html");
  from_elsewhere.headers.emplace_back("Sec-Fetch-Site", "cross-site");
  net::http_request same_site = get("/app_ui.html");
  same_site.headers.emplace_back("Sec-Fetch-Site", "same-site");
  net::http_request own = get("/bridge.js");
  own.headers.emplace_back("Sec-Fetch-Site", "same-origin");
  net::http_request typed = get("/app_ui.html");
  typed.headers.emplace_back("Sec-Fetch-Site", "none");
  EXPECT_EQ(serve_static(web, from_elsewhere, PORT).status, 403);
  EXPECT_EQ(serve_static(web, same_site, PORT).status, 403);
  EXPECT_EQ(serve_static(web, own, PORT).status, 200);
  EXPECT_EQ(serve_static(web, typed, PORT).status, 200);

  // The braced list keeps the three temporary responses alive until the loop ends.
  for (const net::http_response& r :
       {serve_static(web, typed, PORT), serve_static(web, from_elsewhere, PORT),
        serve_static(web, get("/nichts.html"), PORT)}) {
    EXPECT_STREQ(header_of(r, "Content-Security-Policy"),
                 "default-src 'self'; script-src 'self'; style-src 'self'; "
                 "img-src 'self' data: blob: https:; media-src 'self' blob:; "
                 "connect-src 'self' ws://localhost:8931 ws://127.0.0.1:8931; "
                 "frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    EXPECT_STREQ(header_of(r, "X-Frame-Options"), "DENY");
    EXPECT_STREQ(header_of(r, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_STREQ(header_of(r, "X-Content-Type-Options"), "nosniff");
  }
}

TEST_F(StaticFiles, Answers) {
  net::http_response page = serve_static(web, get("/app_ui.html?v=2"), PORT);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html>");
  // Pins Content-Type as the first header, ahead of the security headers.
  EXPECT_EQ(page.headers.front(),
            (std::pair<std::string, std::string>{"Content-Type", "text/html; charset=utf-8"}));
  EXPECT_EQ(serve_static(web, get("/bridge.js"), PORT).headers.front().second,
            "text/javascript; charset=utf-8");
  EXPECT_EQ(serve_static(web, get("/../secret.txt"), PORT).status, 404);
  // A refused answer must not leak the link target's text either.
  EXPECT_EQ(serve_static(web, get("/link.txt"), PORT).body.find("geheim"), std::string::npos);
  net::http_request post = get("/app_ui.html");
  post.method = "POST";
  EXPECT_EQ(serve_static(web, post, PORT).status, 405);
  EXPECT_EQ(net::content_type_for("x.PNG"), "image/png");
  EXPECT_EQ(net::content_type_for("x.unbekannt"), "application/octet-stream");
}

}  // namespace
