// The program as a player runs it: build/bin/valorant_zelvo_app (and the demo,
// build/bin/valorant_zelvo_demo) started as a process against the emulator, without a browser;
// the test plays the page over the bridge.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/json.hpp>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "common/encoding.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"
#include "support/emulator_fixture.h"
#include "support/net_test_client.h"
#include "support/page_address.h"
#include "support/websocket_test_client.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
namespace asio = boost::asio;
using namespace std::chrono_literals;
using test_support::json_equal;

// A PNG signature with no image data behind it. The save tests use it for images, video and GIF
// alike, and compare wand.png with the same eight bytes.
const std::string PNG_B64 = common::base64_encode(std::string("\x89PNG\r\n\x1a\n", 8));

// One run of the program, with its standard streams in files.
class app_process {
 public:
  app_process(const fs::path& dir, const std::string& stdin_text,
              std::vector<std::string> args = {},
              const std::string& executable = "valorant_zelvo_app")
      : dir_(dir) {
    common::write_file_atomic(dir_ / "stdin.txt", stdin_text);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (dir_ / "stdin.txt").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = std::string(ZELVO_BIN_DIR) + "/" + executable;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    test_support::child_envp envp(common::current_settings());
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.get());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
  }
  ~app_process() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void interrupt() const { ::kill(pid_, SIGINT); }
  std::string out() const { return read_or_empty(dir_ / "stdout.txt"); }
  std::string err() const { return read_or_empty(dir_ / "stderr.txt"); }

  // The port of the page address, once the program has printed it; address() is then the whole
  // address, with the bridge's secret that it carries.
  std::optional<int> wait_for_port(std::chrono::milliseconds timeout = 30s) {
    for (auto end = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < end;) {
      if (auto address = test_support::find_page_address(out())) {
        address_ = *address;
        return address->port;
      }
      if (exited(0ms)) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  const test_support::page_address& address() const { return address_; }
  const std::string& token() const { return address_.token; }

  // The exit status once the program has ended within `timeout`; -1 for a signal.
  std::optional<int> exited(std::chrono::milliseconds timeout) {
    // The deadline is tested after waitpid, so a timeout of 0 ms still looks once. An empty result
    // means that the child is still running.
    for (auto end = std::chrono::steady_clock::now() + timeout;;) {
      // waitpid hands out the exit status only once; it is stored so that later calls do not ask
      // again.
      if (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
          status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (status_ || std::chrono::steady_clock::now() >= end) return status_;
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  static std::string read_or_empty(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) ? common::read_file(p) : std::string();
  }
  fs::path dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  test_support::page_address address_;
};

// A page over the bridge: numbered calls, answers and progress texts collected by id.
class page {
 public:
  // The upgrade to the bridge of `address`, with its secret.
  int connect(const test_support::page_address& address, const std::string& origin,
              const std::string& host = {}) {
    port_ = address.port;
    return ws_.connect(static_cast<uint16_t>(port_), address.bridge_target(),
                       host.empty() ? "localhost:" + std::to_string(port_) : host, origin);
  }

  // Does not wait for the answer, so several calls can be under way at once; their answers are
  // matched by the returned id. ASSERT is ruled out in a function that returns a value, so a
  // failed send is recorded and the test goes on.
  int send(const std::string& op, json::array args) {
    int id = next_id_++;
    json::object msg{{"id", id}, {"op", op}, {"args", std::move(args)}};
    EXPECT_TRUE(ws_.send(common::to_json_compact(msg)));
    return id;
  }

  // The next message from the program, parsed; null when none came.
  json::value next() {
    std::optional<std::string> text = ws_.receive(60s);
    if (!text) return nullptr;
    return common::parse_json(*text);
  }

  // Sends a call and waits for its result; progress texts of the call are collected.
  json::value call(const std::string& op, json::array args = {},
                   std::vector<std::string>* progress = nullptr) {
    int id = send(op, std::move(args));
    // Reads until this call's answer comes. Messages with other ids are thrown away, so a test
    // with several open calls uses send() and next() instead.
    for (;;) {
      json::value msg = next();
      // A text rather than null, because null is a valid result, such as that of a cancelled save.
      if (msg.is_null()) return json::value("<no answer>");
      // Ids start at 1, so the default of -1 makes a message without an id count as foreign.
      if (common::get_int(msg, "id", -1) != id) continue;
      // A progress text does not end the call, whether or not the caller collects it.
      if (const json::value* p = common::find_field(msg, "progress")) {
        if (progress) progress->push_back(common::string_of(*p));
        continue;
      }
      if (const json::value* r = msg.as_object().if_contains("result")) return *r;
      return msg;
    }
  }

  bool send_raw(const std::string& text) { return ws_.send(text); }

  bool close() { return ws_.close(); }

 private:
  net::testing::websocket_test_client ws_;
  int port_ = 0;
  int next_id_ = 1;
};

// One request sent as written (no client normalising its path) to 127.0.0.1 or [::1]; the
// answer's status line and headers, and its body. Empty when no answer came.
struct raw_answer {
  // Stays 0 when the connection fails or no complete HTTP/1.1 head arrives.
  int status = 0;
  std::string head;
  std::string body;
};

raw_answer raw_request(const asio::ip::address& address, int port, const std::string& target,
                       const std::string& headers = {}) {
  raw_answer out;
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  boost::system::error_code ec;
  socket.connect({address, static_cast<uint16_t>(port)}, ec);
  if (ec) return out;
  // The default Host is added only when `headers` brings none, which lets a test send a Host
  // header with an empty value.
  const std::string host = headers.find("Host:") == std::string::npos
                               ? "Host: localhost:" + std::to_string(port) + "\r\n"
                               : std::string();
  // Each line in `headers` has to bring its own CRLF. Connection: close asks the server to end the
  // connection after the answer, and that end is what stops the read loop.
  const std::string request =
      "GET " + target + " HTTP/1.1\r\n" + host + headers + "Connection: close\r\n\r\n";
  // A failed write leaves `ec` set, so the loop is skipped and the answer stays empty.
  asio::write(socket, asio::buffer(request), ec);
  std::string all;
  char buf[8192];
  while (!ec) {
    std::size_t n = socket.read_some(asio::buffer(buf), ec);
    all.append(buf, n);
  }
  size_t split = all.find("\r\n\r\n");
  if (all.rfind("HTTP/1.1 ", 0) != 0 || split == std::string::npos) return out;
  // "HTTP/1.1 " is 9 characters long, so the three digits of the status start at index 9.
  out.status = std::stoi(all.substr(9, 3));
  // The head stops before the blank line, so its last header has no CRLF after it.
  out.head = all.substr(0, split);
  out.body = all.substr(split + 4);
  return out;
}

raw_answer raw_get(int port, const std::string& target, const std::string& headers = {}) {
  return raw_request(asio::ip::make_address_v4("127.0.0.1"), port, target, headers);
}

class AppProcess : public test_support::emulator_test {
 protected:
  fs::path run_dir = home.root.path() / "run";
  fs::path out_dir = home.root.path() / "saved";
  fs::path answers = home.root.path() / "answers.txt";
  fs::path opened = home.root.path() / "opened.txt";
  fs::path browser_script = home.root.path() / "browser.sh";
  test_support::scoped_settings app_settings{[this](common::settings& s) {
    s.open_browser = false;
    s.dialog_answers = answers;
    s.browser = browser_script;
  }};

  void SetUp() override {
    emulator_test::SetUp();
    emulator::generate_world(world, 7, emulator::world_size::small);
    fs::create_directories(run_dir);
    fs::create_directories(out_dir);
    common::write_file_atomic(answers, "");
    // Appends its first argument as a line to `opened`, where a test can read which links were
    // passed on. The path stands in single quotes and must not contain one.
    common::write_file_atomic(browser_script,
                              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    ::chmod(browser_script.c_str(), 0755);
    // 2.2 is above the 2.1 that the program reports as its own, so an update is on offer.
    test_support::write_world_file(
        world, "update/manifest.json",
        R"({"latest_version": "2.2", "download_url": "https://example.com/dl", "notes": "Neu"})");
  }

  std::string saved(const char* name) { return (out_dir / name).string(); }
};

TEST_F(AppProcess, ServesTheOperationsAndEndsWhenThePageCloses) {
  start_emulator();
  // A range of its own, so that other copies of the program on this machine do not interfere;
  // with its first port taken, the program moves on to the next one.
  constexpr int FIRST = 20931;
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = FIRST; }};
  asio::io_context ioc;
  std::optional<asio::ip::tcp::acceptor> blocker;
  try {
    blocker.emplace(ioc, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), FIRST));
  } catch (...) {
    blocker.reset();  // taken already; the program picks whatever is free
  }

  app_process app(run_dir, "");
  ASSERT_TRUE(app.started());
  std::optional<int> port = app.wait_for_port();
  ASSERT_TRUE(port) << app.out() << app.err();
  EXPECT_GT(*port, FIRST);
  const std::string origin = "http://localhost:" + std::to_string(*port);
  // The address carries this start's secret: 32 hexadecimal digits.
  const std::string token = app.token();
  ASSERT_EQ(token.size(), 32u) << app.out();
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
  EXPECT_EQ(app.out(), "Server laeuft. Falls sich kein Browser geoeffnet hat, manuell aufrufen: " +
                           origin + "/app_ui.html?token=" + token + "\n");

  // The page itself, and the Host guard.
  net::testing::test_client http;
  auto start_page = http.get(origin + "/app_ui.html");
  ASSERT_TRUE(start_page.ok) << start_page.error;
  EXPECT_EQ(start_page.status, 200);
  EXPECT_NE(start_page.body.find("js/main.js"), std::string::npos);
  EXPECT_EQ(
      http.get(origin + "/app_ui.html", {{"Host", "evil.example:" + std::to_string(*port)}}).status,
      403);
  EXPECT_EQ(http.get(origin + "/app_ui.html", {{"Host", "localhost"}}).status, 403);
  EXPECT_EQ(http.get(origin + "/../CMakeCache.txt").status, 404);

  // Another local program sets the page's Origin as it likes; without this start's secret, or
  // with another one, its upgrade is refused and its going away does not end the program.
  std::string other_token = token;
  other_token.back() = other_token.back() == '0' ? '1' : '0';
  std::string upper_token = token;
  for (char& c : upper_token) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper_token == token) upper_token = "A" + token.substr(1);  // digits only: still another
  for (const std::string& target :
       {std::string("/bridge"), std::string("/bridge?token="), "/bridge?token=" + other_token,
        "/bridge?token=" + token.substr(0, 31), "/bridge?token=" + token + "0",
        "/bridge?token=" + upper_token, "/bridge?secret=" + token}) {
    net::testing::websocket_test_client intruder;
    EXPECT_EQ(intruder.connect(static_cast<uint16_t>(*port), target,
                               "localhost:" + std::to_string(*port), origin),
              403)
        << target;
  }
  EXPECT_FALSE(app.exited(300ms));

  page p;
  ASSERT_EQ(p.connect(app.address(), origin), 101);

  // Foreign origins, a missing origin and a wrong Host are refused, also with the secret; the
  // program keeps running.
  for (const std::string& foreign :
       {std::string("http://evil.example"), std::string("null"),
        std::string("http://localhost:" + std::to_string(*port + 1)),
        std::string("https://localhost:" + std::to_string(*port)), std::string()}) {
    page intruder;
    EXPECT_EQ(intruder.connect(app.address(), foreign), 403) << foreign;
  }
  {
    page rebound;
    EXPECT_EQ(rebound.connect(app.address(), origin, "evil.example:" + std::to_string(*port)), 403);
  }
  EXPECT_FALSE(app.exited(300ms));

  // check_for_update
  EXPECT_TRUE(json_equal(
      p.call("check_for_update"),
      json::parse(R"({"update_available": true, "current_version": "2.1", "latest_version": "2.2",
                                         "download_url": "https://example.com/dl", "notes": "Neu"})")));

  // export_inventory_data: progress over the bridge and on the console, then the snapshot.
  std::vector<std::string> progress;
  json::value snapshot = p.call("export_inventory_data", {" EU "}, &progress);
  ASSERT_TRUE(snapshot.is_object()) << common::to_json_compact(snapshot);
  EXPECT_EQ(common::get_string(snapshot, "region"), "eu");
  EXPECT_EQ(common::get_string(snapshot, "riot_id"), "Zelvo#EUW");
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front(), "Lese lokale Client-Daten...");
  for (const auto& line : progress)
    EXPECT_NE(app.out().find("\n" + line + "\n"), std::string::npos) << line;

  // coach_get_overview: the coach syncs the world's matches and evaluates the newest.
  json::value overview = p.call("coach_get_overview", {"eu"});
  EXPECT_TRUE(common::get_bool(overview, "ok")) << common::to_json_compact(overview);
  EXPECT_FALSE(common::get_object(overview, "last_match").empty());

  // The file exports, with scripted dialog answers.
  common::write_file_atomic(answers, saved("bild.png") + "\n" + saved("wand") + "\n" +
                                         saved("clip.webm") + "\n\n" + saved("snap.json") + "\n" +
                                         out_dir.string() + "\n");
  EXPECT_TRUE(json_equal(p.call("save_image", {"data:image/png;base64," + PNG_B64}),
                         json::object{{"success", true}, {"path", saved("bild.png")}}));
  EXPECT_TRUE(
      json_equal(p.call("zelvo_save_wallpaper", {PNG_B64}), json::value(saved("wand.png"))));
  EXPECT_TRUE(json_equal(p.call("zelvo_save_video", {PNG_B64, "clip.webm"}),
                         json::value(saved("clip.webm"))));
  EXPECT_TRUE(p.call("zelvo_save_gif", {PNG_B64}).is_null());  // cancelled
  EXPECT_TRUE(json_equal(p.call("save_json", {"{\"a\": 1}"}),
                         json::object{{"success", true}, {"path", saved("snap.json")}}));
  EXPECT_TRUE(
      json_equal(p.call("save_images_batch",
                        {json::array{"data:image/png;base64," + PNG_B64, "data:,"}, "../karte"}),
                 json::object{{"success", true}, {"count", 2}, {"folder", out_dir.string()}}));
  EXPECT_EQ(common::read_file(out_dir / "wand.png"), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(common::read_file(out_dir / "snap.json"), "{\"a\": 1}");
  EXPECT_TRUE(fs::exists(out_dir / "karte-1.png"));
  EXPECT_TRUE(fs::exists(out_dir / "karte-2.png"));

  // open_link (the browser is the recording script)
  EXPECT_TRUE(json_equal(p.call("open_link", {"HTTPS://playvalorant.com/"}),
                         json::object{{"success", true}}));
  EXPECT_TRUE(json_equal(p.call("open_link", {"file:///etc/passwd"}),
                         json::object{{"error", "Ungültiger Link."}}));
  EXPECT_EQ(common::read_file(opened), "HTTPS://playvalorant.com/\n");

  // Unknown operations and unusable messages are answered, and the connection stays.
  json::value unknown = p.call("format_disk");
  EXPECT_EQ(common::get_string(unknown, "error"), "Unbekannte Operation: format_disk");

  // A slow call does not hold up the next one: the update manifest answers after 2 s.
  server->set_fault(emulator::fault::parse("GET /update/manifest.json delay=2000"));
  int slow = p.send("check_for_update", {});
  int fast = p.send("coach_get_overview", {});
  EXPECT_EQ(common::get_int(p.next(), "id"), fast);
  EXPECT_EQ(common::get_int(p.next(), "id"), slow);

  // Closing the page's connection ends the program at once, with status 0.
  EXPECT_TRUE(p.close());
  std::optional<int> status = app.exited(10s);
  ASSERT_TRUE(status) << app.out();
  EXPECT_EQ(*status, 0);
  std::string out = app.out();
  EXPECT_EQ(out.substr(out.size() -
                       std::string("Browser-Fenster geschlossen. Beende die App...\n").size()),
            "Browser-Fenster geschlossen. Beende die App...\n");
  EXPECT_EQ(app.err(), "");
  // The secret was printed in the address line and nowhere else.
  EXPECT_EQ(out.find(token), out.rfind(token));
}

TEST_F(AppProcess, RefusesWhatAnotherSiteOrAMalformedCallTries) {
  start_emulator();
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = 45931; }};
  app_process app(run_dir, "");
  ASSERT_TRUE(app.started());
  std::optional<int> port = app.wait_for_port();
  ASSERT_TRUE(port) << app.out() << app.err();
  const std::string p = std::to_string(*port);
  const std::string origin = "http://localhost:" + p;

  // The page carries the policy that keeps it out of other sites' frames.
  raw_answer start_page = raw_get(*port, "/app_ui.html");
  ASSERT_EQ(start_page.status, 200);
  for (const std::string& header :
       {"Content-Security-Policy: default-src 'self'; script-src 'self'; style-src 'self'; "
        "img-src 'self' data: blob: https:; media-src 'self' blob:; connect-src 'self' "
        "ws://localhost:" +
            p + " ws://127.0.0.1:" + p +
            "; frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
        std::string("X-Frame-Options: DENY"),
        std::string("Cross-Origin-Opener-Policy: same-origin"),
        std::string("X-Content-Type-Options: nosniff")}) {
    EXPECT_NE(start_page.head.find("\r\n" + header + "\r\n"), std::string::npos) << header;
  }
  EXPECT_EQ(raw_get(*port, "/app_ui.html", "Sec-Fetch-Site: cross-site\r\n").status, 403);
  EXPECT_EQ(raw_get(*port, "/app_ui.html", "Sec-Fetch-Site: same-origin\r\n").status, 200);

  // Rebound names.
  for (const std::string& host :
       {"evil.example:" + p, std::string("localhost"), "localhost:" + p + ".evil.example",
        "127.0.0.2:" + p, "localhost.:" + p, std::string("")}) {
    EXPECT_EQ(raw_get(*port, "/app_ui.html", "Host: " + host + "\r\n").status, 403) << host;
  }

  // Paths out of web/ in every spelling; a link inside web/ that leads out of it.
  const fs::path web = fs::path(ZELVO_BIN_DIR) / "web";
  const fs::path link = web / ("zz-link-" + std::to_string(::getpid()));
  const fs::path secret = home.root.path() / "geheim.txt";
  common::write_file_atomic(secret, "geheim");
  fs::create_symlink(secret, link);
  for (const std::string& target :
       {std::string("/../valorant_zelvo_app"), std::string("/%2e%2e/valorant_zelvo_app"),
        std::string("/%2E%2E%2Fvalorant_zelvo_app"), std::string("/..\\valorant_zelvo_app"),
        std::string("/..%5cvalorant_zelvo_app"), std::string("/./../valorant_zelvo_app"),
        std::string("//etc/passwd"), std::string("/%2Fetc%2Fpasswd"),
        "/" + secret.string().substr(1), std::string("/etc/passwd"),
        std::string("/web/../../valorant_zelvo_app"), std::string("/C:%5cWindows%5cwin.ini"),
        std::string("/app_ui.html%00.png"), "/" + link.filename().string(),
        "http://localhost:" + p + "/../valorant_zelvo_app"}) {
    raw_answer r = raw_get(*port, target);
    EXPECT_EQ(r.status, 404) << target;
    EXPECT_EQ(r.body.find("geheim"), std::string::npos) << target;
    EXPECT_EQ(r.body.find("ELF"), std::string::npos) << target;
  }
  fs::remove(link);

  page p1;
  ASSERT_EQ(p1.connect(app.address(), origin), 101);

  // Calls of the wrong shape: an error result each, never an end.
  struct call_row {
    const char* op;
    json::array args;
  };
  const call_row wrong[] = {
      {"save_image", {42}},
      {"save_images_batch", {"kein array", 7}},
      {"save_images_batch", {json::array{1, nullptr, "data:,"}}},
      {"zelvo_save_video", {true, json::object{}}},
      {"open_link", {json::array{"https://x"}}},
      {"export_inventory_data", {json::array{"eu"}}},
      {"save_json", {json::object{{"a", 1}}}},
      {"__proto__", {}},
      {"constructor", {}},
  };
  for (const call_row& c : wrong) {
    json::value answer = p1.call(c.op, c.args);
    EXPECT_FALSE(answer == json::value("<no answer>")) << c.op;
    EXPECT_FALSE(app.exited(0ms)) << c.op;
  }
  EXPECT_EQ(common::get_string(p1.call("save_image", {42}), "error")
                .rfind("Bild konnte nicht gespeichert werden: ", 0),
            0u);
  EXPECT_EQ(common::get_string(p1.call("__proto__"), "error"), "Unbekannte Operation: __proto__");

  // 200 calls at once, each answered once with its own id.
  std::vector<int> ids;
  for (int i = 0; i < 200; ++i) {
    ids.push_back(i % 10 == 0 ? p1.send("check_for_update", {})
                              : p1.send("open_link", {"mailto:x@example.com"}));
  }
  std::set<int> answered;
  for (int i = 0; i < 200; ++i) {
    json::value msg = p1.next();
    ASSERT_TRUE(msg.is_object()) << "answer " << i << " missing";
    EXPECT_TRUE(answered.insert(static_cast<int>(common::get_int(msg, "id", -1))).second);
    EXPECT_TRUE(msg.as_object().contains("result")) << common::to_json_compact(msg);
  }
  EXPECT_EQ(answered, std::set<int>(ids.begin(), ids.end()));

  // Connections that are not the page's bridge come and go without ending the program.
  {
    page foreign;
    EXPECT_EQ(foreign.connect(app.address(), "http://evil.example"), 403);
    asio::io_context ioc;
    asio::ip::tcp::socket half(ioc);
    half.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(*port)});
    asio::write(half, asio::buffer(std::string("GET /bridge HTTP/1.1\r\nUpgr")));
  }
  EXPECT_FALSE(app.exited(300ms));
  EXPECT_TRUE(
      json_equal(p1.call("open_link", {"ftp://x"}), json::object{{"error", "Ungültiger Link."}}));

  // Only the end of the page's own bridge ends it.
  EXPECT_TRUE(p1.close());
  std::optional<int> status = app.exited(10s);
  ASSERT_TRUE(status) << app.out();
  EXPECT_EQ(*status, 0);
}

TEST_F(AppProcess, WithEveryPortTakenItReportsAndWaitsForEnter) {
  constexpr int FIRST = 30931;
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = FIRST; }};
  asio::io_context ioc;
  std::vector<asio::ip::tcp::acceptor> held;
  for (int port = FIRST; port < FIRST + 30; ++port) {
    try {
      held.emplace_back(ioc, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    } catch (...) {
      // Taken by something else: just as good for this test.
    }
  }
  app_process app(run_dir, "\n");
  ASSERT_TRUE(app.started());
  std::optional<int> status = app.exited(20s);
  ASSERT_TRUE(status) << app.out();
  EXPECT_EQ(*status, 0);
  std::string out = app.out();
  EXPECT_EQ(out.rfind("Server konnte nicht gestartet werden: ", 0), 0u) << out;
  EXPECT_NE(out.find("127.0.0.1:" + std::to_string(FIRST) + ":"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - std::string("Enter zum Beenden...").size()),
            "Enter zum Beenden...");
  EXPECT_EQ(out.find("Server laeuft"), std::string::npos);
}

}  // namespace

// The program takes no arguments; the demo is a program of its own, which `--demo` names.
TEST_F(AppProcess, ArgumentsAreRefusedAndTheDemoFlagNamesTheDemoProgram) {
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--demo"},
       "Der Demo-Modus ist ein eigenes Programm: valorant_zelvo_demo (im Build-Ordner neben "
       "valorant_zelvo_app; bash scripts/run.sh startet es, wenn kein Riot Client laeuft).\n"},
      {{"--demo", "x"}, "Aufruf: valorant_zelvo_app\n"},
      {{"--help"}, "Aufruf: valorant_zelvo_app\n"},
  };
  for (const auto& c : cases) {
    app_process app(run_dir, "", c.args);
    ASSERT_TRUE(app.started());
    std::optional<int> status = app.exited(20s);
    ASSERT_TRUE(status) << app.out();
    EXPECT_EQ(*status, 2) << c.args[0];
    EXPECT_EQ(app.out(), c.out);
  }
}

// The demo's temporary folder (world, data folder, lockfile) goes with the program, whether it
// ends by Ctrl+C or because the page's bridge closed.
TEST_F(AppProcess, DemoLeavesNoFilesBehindHoweverItEnds) {
  const fs::path tmp = home.root.path() / "tmp";
  fs::create_directories(tmp);
  test_support::scoped_env tmpdir("TMPDIR", tmp.string());
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = 31931; }};
  // The browser records the home folder it was started with.
  common::write_file_atomic(browser_script, "#!/bin/sh\nprintf '%s %s\\n' \"$HOME\" \"$1\" >> '" +
                                                opened.string() + "'\n");
  ::chmod(browser_script.c_str(), 0755);
  for (const bool interrupted : {true, false}) {
    SCOPED_TRACE(interrupted ? "Ctrl+C" : "bridge closed");
    std::error_code ec;
    fs::remove(opened, ec);
    app_process app(run_dir, "", {}, "valorant_zelvo_demo");
    ASSERT_TRUE(app.started());
    std::optional<int> port = app.wait_for_port(60s);
    ASSERT_TRUE(port) << app.out() << app.err();
    EXPECT_FALSE(fs::is_empty(tmp));  // the demo world, its data folder and its lockfile
    // The demo keeps its files apart without touching the home folder that the browser and the
    // save dialogs see (a file saved into the demo's folder would vanish with it).
    page p;
    ASSERT_EQ(p.connect(app.address(), "http://localhost:" + std::to_string(*port)), 101);
    EXPECT_TRUE(json_equal(p.call("open_link", {"https://playvalorant.com/"}),
                           json::object{{"success", true}}));
    for (int i = 0; i < 100 && !fs::exists(opened); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(common::read_file(opened), home.home.string() + " https://playvalorant.com/\n");
    if (interrupted) {
      app.interrupt();
    } else {
      EXPECT_TRUE(p.close());
    }
    std::optional<int> status = app.exited(20s);
    ASSERT_TRUE(status) << app.out();
    EXPECT_EQ(*status, interrupted ? 130 : 0);
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

namespace {

// How many ports of [first, first+count) a listener can be bound to right now.
int bindable_ports(int first, int count) {
  asio::io_context ioc;
  int n = 0;
  for (int port = first; port < first + count; ++port) {
    boost::system::error_code ec;
    asio::ip::tcp::acceptor a(ioc);
    a.open(asio::ip::tcp::v4(), ec);
    if (!ec) a.bind({asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(port)}, ec);
    if (!ec) ++n;
  }
  return n;
}

// The number of descriptors a process has open.
int open_descriptors(pid_t pid) {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    ++n;
  }
  return n;
}

// A figure of /proc/PID/status in kB ("VmSize:  123456 kB"), or -1. Unused where the memory
// test is skipped (sanitizer builds).
[[maybe_unused]] long status_kb(pid_t pid, const std::string& key) {
  std::string status = common::read_file("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("\n" + key + ":");
  if (at == std::string::npos) return -1;
  return std::stol(status.substr(at + key.size() + 2));
}

}  // namespace

// Copies of the program started at the same moment on one range: each binds its own port while
// it searches, so none of them loses its port to another and every one serves its page. Ports
// that other programs of this machine hold are skipped like any taken port.
TEST_F(AppProcess, ProgramsStartedTogetherOnOneRangeEachServeTheirOwnPage) {
  start_emulator();
  constexpr int COPIES = 8;
  int first = 0;
  for (int candidate : {41931, 43931, 47931, 49931, 51931, 53931}) {
    if (bindable_ports(candidate, 30) >= COPIES + 10) {
      first = candidate;
      break;
    }
  }
  if (first == 0) GTEST_SKIP() << "no range with enough free ports";
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = first; }};
  std::vector<std::unique_ptr<app_process>> apps;
  for (int i = 0; i < COPIES; ++i) {
    fs::create_directories(run_dir / std::to_string(i));
    apps.push_back(std::make_unique<app_process>(run_dir / std::to_string(i), "\n"));
    ASSERT_TRUE(apps.back()->started());
  }
  std::set<int> ports;
  for (auto& app : apps) {
    std::optional<int> port = app->wait_for_port(60s);
    ASSERT_TRUE(port) << app->out() << app->err();
    EXPECT_TRUE(ports.insert(*port).second) << "two programs on port " << *port;
    EXPECT_GE(*port, first);
    EXPECT_LT(*port, first + 30);
    const std::string origin = "http://localhost:" + std::to_string(*port);
    net::testing::test_client http;
    auto start_page = http.get(origin + "/app_ui.html");
    EXPECT_TRUE(start_page.ok && start_page.status == 200) << *port << " " << start_page.error;
    page p;
    ASSERT_EQ(p.connect(app->address(), origin), 101) << *port;
    EXPECT_TRUE(
        json_equal(p.call("open_link", {"ftp://x"}), json::object{{"error", "Ungültiger Link."}}));
    EXPECT_TRUE(p.close());
    EXPECT_EQ(app->exited(10s), std::optional<int>(0)) << app->out();
  }
}

// Under the usual limit of 1024 descriptors, more half-open connections than that (each has
// sent the start of a request and then nothing) neither take the page server down nor keep
// the page out: the server holds a bounded number and closes the longest-waiting ones.
TEST_F(AppProcess, HalfOpenConnectionsBeyondTheDescriptorLimitDoNotKeepThePageOut) {
  constexpr int HALF_OPEN = 1100;
  rlimit own{};
  ::getrlimit(RLIMIT_NOFILE, &own);
  if (own.rlim_cur < HALF_OPEN + 200) {
    own.rlim_cur = std::min<rlim_t>(own.rlim_max, HALF_OPEN + 400);
    ::setrlimit(RLIMIT_NOFILE, &own);
    ::getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_cur < HALF_OPEN + 200) GTEST_SKIP() << "this test cannot open enough sockets";
  }
  start_emulator();
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = 46931; }};
  app_process app(run_dir, "");
  ASSERT_TRUE(app.started());
  std::optional<int> port = app.wait_for_port();
  ASSERT_TRUE(port) << app.out() << app.err();
  rlimit usual{1024, 1024};
  ASSERT_EQ(::prlimit(app.pid(), RLIMIT_NOFILE, &usual, nullptr), 0) << std::strerror(errno);

  asio::io_context ioc;
  const asio::ip::tcp::endpoint server(
      {asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(*port)});
  const std::string partial =
      "GET /app_ui.html HTTP/1.1\r\nHost: localhost:" + std::to_string(*port) + "\r\n";
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> held;
  int connected = 0;
  for (int i = 0; i < HALF_OPEN; ++i) {
    auto& s = *held.emplace_back(std::make_unique<asio::ip::tcp::socket>(ioc));
    s.async_connect(server, [&connected, &s, &partial](boost::system::error_code ec) {
      if (ec) return;
      ++connected;
      asio::async_write(s, asio::buffer(partial), [](boost::system::error_code, std::size_t) {});
    });
  }
  ioc.run_for(30s);
  EXPECT_GT(connected, 1024);

  net::testing::test_client http;
  auto start_page = http.fetch("GET", "http://localhost:" + std::to_string(*port) + "/app_ui.html",
                               {}, std::nullopt, 20000);
  ASSERT_TRUE(start_page.ok) << start_page.error;
  EXPECT_EQ(start_page.status, 200);
  EXPECT_LE(open_descriptors(app.pid()), 1024);
  page p;
  ASSERT_EQ(p.connect(app.address(), "http://localhost:" + std::to_string(*port)), 101);
  EXPECT_TRUE(
      json_equal(p.call("open_link", {"ftp://x"}), json::object{{"error", "Ungültiger Link."}}));
  EXPECT_FALSE(app.exited(0ms));
  held.clear();
  EXPECT_TRUE(p.close());
  EXPECT_EQ(app.exited(10s), std::optional<int>(0));
}

// A message within the bridge's limit that the memory left cannot hold (the program's address
// space limited to a little above what it uses) is answered with an error carrying its id, and
// the program serves on.
TEST_F(AppProcess, AMessageTheMemoryCannotHoldIsAnsweredAndTheProgramServesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves the address space a limit would need";
#else
  start_emulator();
  test_support::scoped_settings first_port{[&](common::settings& s) { s.first_port = 47431; }};
  app_process app(run_dir, "");
  ASSERT_TRUE(app.started());
  std::optional<int> port = app.wait_for_port();
  ASSERT_TRUE(port) << app.out() << app.err();
  page p;
  ASSERT_EQ(p.connect(app.address(), "http://localhost:" + std::to_string(*port)), 101);
  EXPECT_EQ(common::get_string(p.call("check_for_update"), "current_version"), "2.1");

  const long vm_kb = status_kb(app.pid(), "VmSize");
  ASSERT_GT(vm_kb, 0);
  const rlim_t tight = static_cast<rlim_t>(vm_kb + 48 * 1024) * 1024;
  rlimit as{tight, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(app.pid(), RLIMIT_AS, &as, nullptr), 0) << std::strerror(errno);
  // 60 MiB: within the 64 MiB limit, beyond the 48 MB left.
  const std::string video(60u << 20, 'A');
  ASSERT_TRUE(p.send_raw(R"({"id": 77, "op": "zelvo_save_video", "args": [")" + video +
                         R"(", "clip.webm"]})"));
  json::value answer = p.next();
  EXPECT_TRUE(json_equal(
      answer, json::parse(R"({"id": 77, "error": "F\u00fcr diese Daten ist gerade nicht genug )"
                          R"(Arbeitsspeicher frei."})")))
      << common::to_json_compact(answer);
  EXPECT_FALSE(app.exited(0ms));
  EXPECT_TRUE(
      json_equal(p.call("open_link", {"ftp://x"}), json::object{{"error", "Ungültiger Link."}}));
  rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ::prlimit(app.pid(), RLIMIT_AS, &unlimited, nullptr);
  EXPECT_TRUE(p.close());
  EXPECT_EQ(app.exited(10s), std::optional<int>(0));
#endif
}
