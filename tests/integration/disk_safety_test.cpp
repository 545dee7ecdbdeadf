// Nothing the system keeps on disk is lost or left half-written: the exporter and the program's
// coach are killed at many points of their run (SIGKILL at a chosen request, or SIGXFSZ in the
// middle of a write through a file size limit), and two of them run at once on one data folder.
// Afterwards every cache file, image, history.json and snapshot is either absent or whole, the
// coach database passes its integrity check and keeps every row, and the next run is complete.
//
// The kill points are drawn from a seed (ZELVO_DISK_SEED, else a fixed one) that is printed, so
// a failing run can be replayed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "emulator/generator/generate.h"
#include "support/emulator_fixture.h"
#include "support/page_address.h"
#include "support/websocket_test_client.h"
#include "zelvo_coach/match_store.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono_literals;

// --- kill points ------------------------------------------------------------------------------

uint64_t kill_seed() {
  static const uint64_t seed = [] {
    const std::string v = test_support::variable("ZELVO_DISK_SEED");
    uint64_t s = v.empty() ? 20261215 : std::stoull(v);
    std::printf("[disk-safety] seed %llu (replay with ZELVO_DISK_SEED=%llu)\n",
                static_cast<unsigned long long>(s), static_cast<unsigned long long>(s));
    return s;
  }();
  return seed;
}

// splitmix64: the same numbers with every standard library.
class kill_rng {
 public:
  explicit kill_rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A number in [lo, hi].
  int64_t between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  uint64_t state_;
};

// How many kill points each writer gets: the default keeps the run short (it also runs under
// AddressSanitizer); ZELVO_DISK_ROUNDS=N multiplies them by N for a longer soak.
int rounds_of(int base) {
  const std::string v = test_support::variable("ZELVO_DISK_ROUNDS");
  const int factor = v.empty() ? 1 : std::max(1, std::stoi(v));
  return base * factor;
}

// --- child processes --------------------------------------------------------------------------

// How a child ended: its exit status, or the signal that ended it.
struct child_end {
  bool signalled = false;
  int code = 0;  // exit status or signal number
  std::string text() const {
    return signalled ? "signal " + std::to_string(code) : "exit " + std::to_string(code);
  }
};

// One program run in `cwd` with its standard input from a text and its output to files (or
// /dev/null), optionally under a file size limit: the first write beyond `file_size_limit`
// bytes of any file ends it with SIGXFSZ, in the middle of that write.
class child_process {
 public:
  child_process(const std::string& program, const fs::path& cwd, const std::string& stdin_text,
                std::optional<fs::path> out_file, std::optional<rlim_t> file_size_limit = {}) {
    static int serial = 0;
    const fs::path in_file = cwd / ("stdin-" + std::to_string(serial++) + ".txt");
    common::write_file_atomic(in_file, stdin_text);
    out_ = out_file;
    // What an earlier run printed must not be read as this run's output.
    std::error_code ec;
    if (out_file) fs::remove(*out_file, ec);
    // Everything the child needs is prepared before fork: after it only system calls are made.
    const std::string in_s = in_file.string();
    const std::string out_s = out_file ? out_file->string() : "/dev/null";
    const std::string cwd_s = cwd.string();
    std::string prog = program;
    char* argv[] = {prog.data(), nullptr};
    test_support::child_envp envp(common::current_settings());
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(cwd_s.c_str()) != 0) ::_exit(126);
      int in = ::open(in_s.c_str(), O_RDONLY);
      int out = ::open(out_s.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      struct rlimit no_core {
        0, 0
      };
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (file_size_limit) {
        struct rlimit size {
          *file_size_limit, *file_size_limit
        };
        ::setrlimit(RLIMIT_FSIZE, &size);
      }
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      ::sigaction(SIGXFSZ, &dfl, nullptr);
      ::execve(prog.c_str(), argv, envp.get());
      ::_exit(127);
    }
  }
  ~child_process() {
    if (pid_ > 0 && !end_) kill_now();
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  bool started() const { return pid_ > 0; }

  // The end once the child has ended within `timeout`.
  std::optional<child_end> wait_for(std::chrono::milliseconds timeout) {
    for (auto end = std::chrono::steady_clock::now() + timeout; !end_;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        end_ = WIFSIGNALED(status) ? child_end{true, WTERMSIG(status)}
                                   : child_end{false, WEXITSTATUS(status)};
        break;
      }
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(200us);
    }
    return end_;
  }
  bool running() { return !wait_for(0ms); }

  child_end kill_now() {
    if (!end_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      end_ = WIFSIGNALED(status) ? child_end{true, WTERMSIG(status)}
                                 : child_end{false, WEXITSTATUS(status)};
    }
    return *end_;
  }

  std::string out() const {
    std::error_code ec;
    return out_ && fs::exists(*out_, ec) ? common::read_file(*out_) : std::string();
  }

 private:
  pid_t pid_ = -1;
  std::optional<fs::path> out_;
  std::optional<child_end> end_;
};

const std::string EXPORTER = std::string(ZELVO_BIN_DIR) + "/export_inventory";
const std::string APP = std::string(ZELVO_BIN_DIR) + "/valorant_zelvo_app";

// --- the files a run leaves -------------------------------------------------------------------

// A temporary file of the atomic writer: "<data file name>.tmp-<pid>-<n>".
const std::regex TEMP_NAME(R"((.+)\.tmp-\d+-\d+)");

bool is_temp(const std::string& name, std::string* data_name = nullptr) {
  std::smatch m;
  if (!std::regex_match(name, m, TEMP_NAME)) return false;
  if (data_name) *data_name = m[1];
  return true;
}

std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) files[e.path().filename().string()] = common::read_file(e.path());
  }
  return files;
}

// The snapshot without what differs from run to run.
json::value comparable_snapshot(const json::value& snapshot) {
  json::object out;
  for (const auto& m : snapshot.as_object()) {
    if (m.key() != "exported_at" && m.key() != "previous_check") out[m.key()] = m.value();
  }
  return out;
}

// Whether a snapshot still holds an image link (an image that was not embedded).
bool holds_image_link(const json::value& v) {
  if (v.is_string()) {
    const std::string_view s = v.get_string();
    return s.rfind("http", 0) == 0 && s.find("/images/") != std::string_view::npos;
  }
  if (v.is_object()) {
    for (const auto& m : v.get_object())
      if (holds_image_link(m.value())) return true;
  }
  if (v.is_array()) {
    for (const auto& e : v.get_array())
      if (holds_image_link(e)) return true;
  }
  return false;
}

// The world of these tests: the small generated world, with every image of its catalogue
// served as a file of 20 to 28 KiB, so image writes take long enough to be interrupted and the
// snapshot (which embeds them) is the largest file of a run.
void write_world(const fs::path& world) {
  emulator::generate_world(world, 7, emulator::world_size::small);
  const std::regex link(R"(\{\{BASE\}\}/images/([^"]+\.png))");
  std::set<std::string> images;
  for (const auto& e : fs::recursive_directory_iterator(world)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    const std::string text = common::read_file(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it)
      images.insert((*it)[1]);
  }
  kill_rng sizes(7);
  for (const std::string& image : images) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    const int64_t size = sizes.between(20 << 10, 28 << 10);
    while (static_cast<int64_t>(bytes.size()) < size)
      bytes.push_back(static_cast<char>(sizes.next()));
    common::write_file_atomic(world / "images" / image, bytes);
  }
}

class DiskSafety : public test_support::emulator_test {
 protected:
  fs::path cwd = home.root.path() / "work";
  fs::path out_dir = home.root.path() / "out";
  kill_rng rng{kill_seed()};

  // What a complete run leaves: cache files and images by name.
  std::map<std::string, std::string> ref_cache;
  std::map<std::string, std::string> ref_images;

  void SetUp() override {
    emulator_test::SetUp();
    write_world(world);
    fs::create_directories(cwd);
    fs::create_directories(out_dir);
  }

  fs::path data() const { return common::data_dir(); }
  fs::path cache() const { return data() / "cache"; }
  fs::path images() const { return data() / "cache" / "images"; }
  fs::path snapshot_file() const { return cwd / "inventory_snapshot.json"; }

  void take_reference() {
    ref_cache = files_in(cache());
    ref_images = files_in(images());
    ASSERT_FALSE(ref_cache.empty());
  }

  // The files of exactly `size` bytes: the one a run under that file size limit was writing
  // when the limit ended it.
  std::string files_cut_at(int64_t size) const {
    std::string names;
    std::error_code ec;
    for (const fs::path& dir : {data(), cwd}) {
      for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        if (e.is_regular_file() && static_cast<int64_t>(e.file_size()) == size)
          names += " " + e.path().filename().string();
      }
    }
    return names.empty() ? "" : " while writing" + names;
  }

  // Makes every cache file older than any freshness limit (the coach's lookups keep 30 days)
  // and removes cached images, each with probability `drop` per mille, so the next run fetches
  // and writes them again.
  void make_work(int drop) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache(), ec)) {
      if (e.is_regular_file())
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - 800h, ec);
    }
    for (const auto& e : fs::directory_iterator(images(), ec)) {
      if (e.is_regular_file() && rng.between(0, 999) < drop) fs::remove(e.path(), ec);
    }
  }

  // Every cache file and image is whole (the bytes of the complete run); beside them only the
  // atomic writer's temporaries of those names, which no reader opens. Returns their number.
  int check_cache_files(const std::string& label) {
    int temps = 0;
    for (const auto& [dir, ref] :
         {std::pair{cache(), &ref_cache}, std::pair{images(), &ref_images}}) {
      for (const auto& [name, bytes] : files_in(dir)) {
        std::string data_name;
        if (is_temp(name, &data_name)) {
          ++temps;
          EXPECT_TRUE(ref->contains(data_name)) << label << ": stray file " << name;
          continue;
        }
        auto it = ref->find(name);
        if (it == ref->end()) {
          ADD_FAILURE() << label << ": unexpected file " << (dir / name);
          continue;
        }
        EXPECT_TRUE(bytes == it->second) << label << ": " << (dir / name) << " has " << bytes.size()
                                         << " bytes, not " << it->second.size();
      }
    }
    return temps;
  }

  // history.json is absent or a whole array that kept the `before` entries and gained at most
  // `added_max`; returns its entries.
  json::array check_history(const std::string& label, const json::array& before, size_t added_max) {
    const fs::path file = data() / "history.json";
    EXPECT_FALSE(fs::exists(data() / "history.json.bak")) << label << ": history seen damaged";
    if (!fs::exists(file)) {
      EXPECT_TRUE(before.empty()) << label << ": history.json lost";
      return {};
    }
    std::optional<json::value> parsed = common::try_parse_json(common::read_file(file));
    if (!parsed || !parsed->is_array()) {
      ADD_FAILURE() << label << ": history.json is not a whole array";
      return before;
    }
    json::array& now = parsed->get_array();
    // The run added `a` entries at most `added_max` and kept the newest 60: the entries of the
    // earlier checks are still there, in order (only the oldest may drop out at 60).
    bool kept = false;
    for (size_t a = 0; a <= added_max && !kept; ++a) {
      const size_t total = before.size() + a;
      const size_t size = std::min<size_t>(total, 60);
      if (now.size() != size) continue;
      const size_t shift = total - size;
      kept = true;
      for (size_t i = 0; i + shift < before.size(); ++i) {
        kept =
            kept && common::to_json_compact(now[i]) == common::to_json_compact(before[i + shift]);
      }
    }
    EXPECT_TRUE(kept) << label << ": history went from " << before.size() << " to " << now.size()
                      << " entries or changed an earlier one";
    for (const json::value& e : now) {
      EXPECT_TRUE(e.is_object() && common::find_field(e.as_object(), "date")) << label;
    }
    return now;
  }

  // The snapshot file is absent or whole and the complete run's snapshot.
  void check_snapshot(const std::string& label, const json::value& reference) {
    if (!fs::exists(snapshot_file())) return;
    std::optional<json::value> parsed = common::try_parse_json(common::read_file(snapshot_file()));
    ASSERT_TRUE(parsed && parsed->is_object())
        << label << ": inventory_snapshot.json is not whole (" << fs::file_size(snapshot_file())
        << " bytes)";
    EXPECT_TRUE(test_support::json_equal(comparable_snapshot(*parsed), reference)) << label;
  }

  // A complete export: exit 0 and every image embedded.
  json::value complete_export(const std::string& label) {
    const fs::path out = out_dir / "export.txt";
    child_process run(EXPORTER, cwd, "eu\n", out);
    std::optional<child_end> end = run.wait_for(120s);
    EXPECT_TRUE(end && !end->signalled && end->code == 0)
        << label << ": " << (end ? end->text() : "still running") << "\n"
        << run.out();
    std::optional<json::value> snapshot =
        common::try_parse_json(common::read_file(snapshot_file()));
    if (!snapshot || !snapshot->is_object()) {
      ADD_FAILURE() << label << ": no snapshot";
      return nullptr;
    }
    EXPECT_FALSE(holds_image_link(*snapshot)) << label << ": an image was not embedded";
    return *snapshot;
  }

  // Waits until the emulator has received `count` requests; false when the child ended or no
  // request came for `idle` first (a run that needs fewer requests).
  bool wait_for_requests(child_process& child, size_t count, std::chrono::milliseconds idle = 20s) {
    size_t seen = 0;
    for (auto end = std::chrono::steady_clock::now() + idle;
         std::chrono::steady_clock::now() < end;) {
      const size_t now = server->requests().size();
      if (now >= count) return true;
      if (now != seen) {
        seen = now;
        end = std::chrono::steady_clock::now() + idle;
      }
      if (!child.running()) return false;
      std::this_thread::sleep_for(100us);
    }
    return false;
  }
};

// --- the exporter -----------------------------------------------------------------------------

TEST_F(DiskSafety, ExporterKilledAnywhereLeavesWholeFilesAndTheNextRunCompletes) {
  start_emulator();
  // The reference: a complete first run.
  server->clear_requests();
  json::value first = complete_export("first run");
  ASSERT_FALSE(first.is_null());
  const json::value reference = comparable_snapshot(first);
  take_reference();
  size_t first_image_request = 0;
  const std::vector<emulator::logged_request> log = server->requests();
  while (first_image_request < log.size() &&
         log[first_image_request].path.rfind("/images/", 0) != 0)
    ++first_image_request;
  const size_t total_requests = log.size();
  ASSERT_LT(first_image_request, total_requests);
  size_t largest_other = 0;
  for (const auto& m : {ref_cache, ref_images})
    for (const auto& [name, bytes] : m) largest_other = std::max(largest_other, bytes.size());
  const size_t snapshot_size = fs::file_size(snapshot_file());
  ASSERT_GT(snapshot_size, largest_other + 1000);

  json::array history = check_history("first run", {}, 1);
  ASSERT_EQ(history.size(), 1u);

  const int rounds = rounds_of(12);
  std::map<std::string, int> landed;
  for (int round = 0; round < rounds; ++round) {
    const int phase = round % 6;
    make_work(phase == 0 || phase == 3 ? 500 : 1000);
    server->clear_requests();
    std::string label;
    std::optional<child_end> end;
    if (phase <= 2) {
      // SIGKILL once the emulator has seen the K-th request, after a pause of some microseconds:
      // during the catalogue and cache writes, during the image downloads, or at the end (the
      // embedding and the snapshot file).
      size_t k = phase == 0   ? rng.between(3, first_image_request)
                 : phase == 1 ? rng.between(first_image_request + 1, total_requests)
                              : total_requests;
      const int64_t pause_us = phase == 2 ? rng.between(0, 6000) : rng.between(0, 2000);
      label = "round " + std::to_string(round) + ": SIGKILL after request " + std::to_string(k) +
              " + " + std::to_string(pause_us) + " us";
      child_process run(EXPORTER, cwd, "eu\n", std::nullopt);
      ASSERT_TRUE(run.started());
      wait_for_requests(run, k);
      std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
      end = run.kill_now();
    } else {
      // A file size limit: the first write beyond it dies in the middle, in a cache file or
      // history.json, in an image, or in the snapshot file.
      const int64_t limit = phase == 3   ? rng.between(1 << 10, 19 << 10)
                            : phase == 4 ? rng.between(20 << 10, 26 << 10)
                                         : rng.between(static_cast<int64_t>(largest_other) + 1,
                                                       static_cast<int64_t>(snapshot_size) - 1);
      label = "round " + std::to_string(round) + ": file size limit " + std::to_string(limit);
      child_process run(EXPORTER, cwd, "eu\n", std::nullopt, static_cast<rlim_t>(limit));
      ASSERT_TRUE(run.started());
      end = run.wait_for(120s);
      if (!end) end = run.kill_now();
      if (end->signalled && end->code == SIGXFSZ) label += files_cut_at(limit);
    }
    std::printf("[disk-safety] exporter %s -> %s\n", label.c_str(), end->text().c_str());
    ++landed[end->signalled ? "killed" : "ended"];
    check_cache_files(label);
    history = check_history(label, history, 1);
    check_snapshot(label, reference);
    if (round % 4 == 3) {
      json::value next = complete_export(label + ", next run");
      if (!next.is_null()) {
        EXPECT_TRUE(test_support::json_equal(comparable_snapshot(next), reference)) << label;
        EXPECT_TRUE(next.as_object().at("previous_check").is_object()) << label;
      }
      // The next run removes what the killed ones left half-written; nothing of its own stays.
      EXPECT_EQ(check_cache_files(label + ", next run"), 0) << label << ": temporaries left";
      history = check_history(label + ", next run", history, 1);
    }
    if (HasFailure()) break;
  }
  // The temporaries of the runs killed since the last complete one are still there.
  const int temps = check_cache_files("end");
  std::printf(
      "[disk-safety] exporter: %d kill points, %d killed, %d ended first, %d temporaries left\n",
      rounds, landed["killed"], landed["ended"], temps);
  EXPECT_GE(landed["killed"], rounds * 2 / 3);
}

TEST_F(DiskSafety, TwoExportsAtOnceLeaveWholeFiles) {
  start_emulator();
  json::value first = complete_export("first run");
  ASSERT_FALSE(first.is_null());
  const json::value reference = comparable_snapshot(first);
  take_reference();
  json::array history = check_history("first run", {}, 1);
  // Both runs download the images at the same time and write the same cache files, images,
  // history and snapshot file.
  server->set_fault(emulator::fault::parse("* /images/* delay=5"));
  const int rounds = rounds_of(2);
  for (int round = 0; round < rounds; ++round) {
    make_work(1000);
    const std::string label = "concurrent round " + std::to_string(round);
    child_process a(EXPORTER, cwd, "eu\n", out_dir / "a.txt");
    child_process b(EXPORTER, cwd, "eu\n", out_dir / "b.txt");
    std::optional<child_end> end_a = a.wait_for(120s);
    std::optional<child_end> end_b = b.wait_for(120s);
    ASSERT_TRUE(end_a && !end_a->signalled && end_a->code == 0) << label << "\n" << a.out();
    ASSERT_TRUE(end_b && !end_b->signalled && end_b->code == 0) << label << "\n" << b.out();
    EXPECT_EQ(check_cache_files(label), 0) << label << ": a temporary stayed behind";
    // Both read the same history; the later write may replace the earlier one's check.
    history = check_history(label, history, 2);
    check_snapshot(label, reference);
  }
  std::printf("[disk-safety] exporter: %d rounds of two concurrent runs, %zu checks recorded\n",
              rounds, history.size());
}

// --- the coach --------------------------------------------------------------------------------

// The program with a page connected over its bridge.
class app_run {
 public:
  app_run(const fs::path& cwd, const fs::path& out, std::optional<rlim_t> file_size_limit = {})
      : proc_(APP, cwd, "", out, file_size_limit) {}

  // Waits for the page address and connects the bridge with the address's secret; false when
  // the program did not come up.
  bool connect() {
    for (auto end = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < end;) {
      if (auto address = test_support::find_page_address(proc_.out())) {
        const std::string origin = "http://localhost:" + std::to_string(address->port);
        return ws_.connect(static_cast<uint16_t>(address->port), address->bridge_target(),
                           "localhost:" + std::to_string(address->port), origin) == 101;
      }
      if (!proc_.running()) return false;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  bool ask_overview() {
    return ws_.send(R"({"id": 1, "op": "coach_get_overview", "args": ["eu"]})");
  }

  // The overview's result, or null when none came.
  json::value overview() {
    for (;;) {
      std::optional<std::string> text = ws_.receive(60s);
      if (!text) return nullptr;
      json::value msg = common::parse_json(*text);
      if (const json::value* r = msg.as_object().if_contains("result")) return *r;
    }
  }

  child_process& process() { return proc_; }

 private:
  child_process proc_;
  net::testing::websocket_test_client ws_;
};

class CoachDiskSafety : public DiskSafety {
 protected:
  test_support::scoped_settings no_browser{[](common::settings& s) { s.open_browser = false; }};
  std::vector<std::string> match_ids;  // the match history, newest first

  void SetUp() override {
    DiskSafety::SetUp();
    const json::value player = common::parse_json(common::read_file(world / "world.json"));
    const json::value history =
        common::parse_json(common::read_file(world / "pd/eu/match-history/v1/history" /
                                             (common::get_string(player, "puuid") + ".json")));
    for (const json::value& e : common::get_array(history, "History"))
      match_ids.push_back(common::get_string(e, "MatchID"));
  }

  // A complete overview through a fresh program.
  json::value complete_overview(const std::string& label) {
    app_run app(cwd, out_dir / "app.txt");
    EXPECT_TRUE(app.connect()) << label << "\n" << app.process().out();
    EXPECT_TRUE(app.ask_overview());
    json::value result = app.overview();
    EXPECT_TRUE(result.is_object() && common::get_bool(result, "ok") &&
                common::get_int(result, "match_count") == static_cast<int64_t>(match_ids.size()))
        << label << ": " << common::to_json_compact(result);
    return result;
  }

  // The database passes its integrity check; its rows are distinct matches of the history with
  // readable figures and documents, and include `kept`. Returns the stored ids with versions.
  std::map<std::string, int64_t> check_db(const std::string& label,
                                          const std::map<std::string, int64_t>& kept) {
    std::map<std::string, int64_t> rows;
    if (!fs::exists(zelvo_coach::db_path())) {
      EXPECT_TRUE(kept.empty()) << label << ": the database is gone";
      return rows;
    }
    zelvo_coach::sqlite_connection con(zelvo_coach::db_path());
    {
      zelvo_coach::sqlite_statement check(con, "PRAGMA integrity_check");
      std::string verdict;
      while (check.step()) verdict += check.column_text(0);
      EXPECT_EQ(verdict, "ok") << label;
    }
    {
      zelvo_coach::sqlite_statement table(
          con, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'matches'");
      if (!table.step() || table.column_int(0) == 0) {
        EXPECT_TRUE(kept.empty()) << label << ": the table is gone";
        return rows;
      }
    }
    zelvo_coach::sqlite_statement q(con, "SELECT match_id, data, raw, version FROM matches");
    int64_t count = 0;
    while (q.step()) {
      ++count;
      const std::string id = q.column_text(0);
      EXPECT_NE(std::find(match_ids.begin(), match_ids.end(), id), match_ids.end())
          << label << ": unknown row " << id;
      std::optional<json::value> data = common::try_parse_json(q.column_text(1));
      EXPECT_TRUE(data && data->is_object()) << label << ": figures of " << id;
      if (!q.is_null(2)) {
        std::optional<std::string> doc = zelvo_coach::zlib_decompress(q.column_blob(2));
        std::optional<json::value> parsed = doc ? common::try_parse_json(*doc) : std::nullopt;
        EXPECT_TRUE(parsed &&
                    common::get_string(common::get_object(*parsed, "matchInfo"), "matchId") == id)
            << label << ": document of " << id;
      }
      rows[id] = q.is_null(3) ? 0 : q.column_int(3);
    }
    EXPECT_EQ(count, static_cast<int64_t>(rows.size())) << label << ": a match stored twice";
    for (const auto& [id, version] : kept)
      EXPECT_TRUE(rows.contains(id)) << label << ": row " << id << " lost";
    return rows;
  }

  // Work for the next synchronisation, chosen by `mode`: no database at all, rows to download
  // again, rows of an old analysis version (with or without their stored document).
  void make_coach_work(int mode) {
    if (mode == 0) {
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::error_code ec;
        fs::remove(fs::path(zelvo_coach::db_path().string() + suffix), ec);
      }
      return;
    }
    // A killed first run may have left no table yet; opening the store makes it.
    zelvo_coach::sqlite_connection con = zelvo_coach::_db();
    con.begin_write();
    if (mode == 1) {
      zelvo_coach::sqlite_statement del(con, "DELETE FROM matches WHERE match_id = ?");
      del.bind(1, match_ids[static_cast<size_t>(
                      rng.between(0, static_cast<int64_t>(match_ids.size()) - 1))]);
      del.step();
    } else {
      con.exec(mode == 2 ? "UPDATE matches SET version = 1"
                         : "UPDATE matches SET version = NULL, raw = NULL");
    }
    con.commit();
  }
};

TEST_F(CoachDiskSafety, CoachKilledAnywhereKeepsTheDatabaseWholeAndTheNextRunCompletes) {
  start_emulator();
  // Downloads take a moment, so kills land while the synchronisation's transaction is open.
  server->set_fault(emulator::fault::parse("GET /pd/*/match-details/* delay=30"));
  server->clear_requests();
  complete_overview("first run");
  const size_t total_requests = server->requests().size();
  take_reference();
  std::map<std::string, int64_t> rows = check_db("first run", {});
  ASSERT_EQ(rows.size(), match_ids.size());
  const int64_t db_size = static_cast<int64_t>(fs::file_size(zelvo_coach::db_path()));

  const int rounds = rounds_of(8);
  std::map<std::string, int> landed;
  for (int round = 0; round < rounds; ++round) {
    const int mode = static_cast<int>(rng.between(0, 3));
    make_coach_work(mode);
    make_work(300);
    const std::map<std::string, int64_t> before = check_db("before", {});
    std::string label = "round " + std::to_string(round) + " (work " + std::to_string(mode) + ")";
    std::optional<child_end> end;
    if (round % 2 == 0) {
      // SIGKILL at a request of the synchronisation or of the lookups.
      const size_t k = static_cast<size_t>(rng.between(1, static_cast<int64_t>(total_requests)));
      const int64_t pause_us = rng.between(0, 3000);
      label +=
          ": SIGKILL after request " + std::to_string(k) + " + " + std::to_string(pause_us) + " us";
      app_run app(cwd, out_dir / "app.txt");
      ASSERT_TRUE(app.connect()) << label;
      server->clear_requests();
      ASSERT_TRUE(app.ask_overview());
      if (!wait_for_requests(app.process(), k, 300ms)) {
        // This run needed fewer requests: it has answered and only waits for its page.
        label += " (not reached)";
        ++landed["ended"];
      }
      std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
      end = app.process().kill_now();
    } else {
      // A file size limit: the database, its journal or a cache file ends the program midway.
      const int64_t limit = rng.between(4 << 10, db_size + (16 << 10));
      label += ": file size limit " + std::to_string(limit);
      app_run app(cwd, out_dir / "app.txt", static_cast<rlim_t>(limit));
      ASSERT_TRUE(app.connect()) << label;
      ASSERT_TRUE(app.ask_overview());
      app.overview();
      end = app.process().wait_for(0ms);
      if (!end) end = app.process().kill_now();
      if (end->signalled && end->code == SIGXFSZ) label += files_cut_at(limit);
    }
    std::printf("[disk-safety] coach %s -> %s\n", label.c_str(), end->text().c_str());
    if (label.find("not reached") == std::string::npos)
      ++landed[end->signalled ? "killed" : "ended"];
    check_cache_files(label);
    check_db(label, before);
    if (round % 2 == 1) {
      complete_overview(label + ", next run");
      rows = check_db(label + ", next run", before);
      EXPECT_EQ(rows.size(), match_ids.size()) << label;
      for (const auto& [id, version] : rows)
        EXPECT_EQ(version, zelvo_coach::ANALYSIS_VERSION) << label << ": " << id;
    }
    if (HasFailure()) break;
  }
  std::printf("[disk-safety] coach: %d kill points, %d killed, %d ended first\n", rounds,
              landed["killed"], landed["ended"]);
  EXPECT_GE(landed["killed"], rounds / 2);
}

TEST_F(CoachDiskSafety, TwoSynchronisationsAtOnceBothComplete) {
  start_emulator();
  // The second match's download takes longer than a writer may wait for the database's lock,
  // so a synchronisation that held its write transaction across downloads would lock the
  // other one out.
  ASSERT_GE(match_ids.size(), 2u);
  server->set_fault(emulator::fault::parse("GET /pd/*/matches/" + match_ids[1] + " delay=" +
                                           std::to_string(zelvo_coach::BUSY_TIMEOUT_MS + 500)));
  app_run a(cwd, out_dir / "a.txt");
  app_run b(cwd, out_dir / "b.txt");
  ASSERT_TRUE(a.connect()) << a.process().out();
  ASSERT_TRUE(b.connect()) << b.process().out();
  ASSERT_TRUE(a.ask_overview());
  ASSERT_TRUE(b.ask_overview());
  for (app_run* app : {&a, &b}) {
    json::value result = app->overview();
    EXPECT_TRUE(result.is_object() && common::get_bool(result, "ok") &&
                common::get_int(result, "match_count") == static_cast<int64_t>(match_ids.size()))
        << common::to_json_compact(result);
  }
  std::map<std::string, int64_t> rows = check_db("two at once", {});
  EXPECT_EQ(rows.size(), match_ids.size());
}

// --- the atomic writer ------------------------------------------------------------------------

// A write that fails halfway (here: the file size limit, as a full disk would) leaves the old
// file whole and no temporary behind.
TEST(AtomicWrite, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  test_support::temp_dir dir;
  const fs::path target = dir.path() / "history.json";
  common::write_file_atomic(target, "[1, 2, 3]");

  struct sigaction ignore {
  }, old_action{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old_action);  // the write fails with EFBIG instead
  struct rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small {
    4096, old_limit.rlim_max
  };
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool failed = false;
  try {
    common::write_file_atomic(target, std::string(256 << 10, 'x'));
  } catch (const std::exception&) {
    failed = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::sigaction(SIGXFSZ, &old_action, nullptr);

  EXPECT_TRUE(failed);
  EXPECT_EQ(common::read_file(target), "[1, 2, 3]");
  EXPECT_EQ(files_in(dir.path()).size(), 1u);
}

}  // namespace
