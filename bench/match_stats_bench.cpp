// The snapshot's match statistics (get_match_stats) over the 20 competitive matches of the
// emulator's realistic world, served in this process with no delay.
//
// Parsing the 20 match documents is the unavoidable part of the stage; everything else the call
// does (the history request, the HTTP client's share of the 20 detail requests, the four lookups
// from the warm response cache, the evaluation and the diagnostic lines) comes on top of it. The
// goal: that part below half the parse time, on_top_per_parse below 0.5.
//
// BM_MatchStatsThenParse runs the whole call and then parses the same 20 documents (the bytes the
// emulator served), each timed in CPU time of the calling thread so that the emulator's threads and
// a busy machine do not tilt the split; it reports both times, their difference and the ratio, and
// the wall time of the call. The four lookups parse their cached catalogue lists on every call
// (the weapon list alone is 1.5 MB; each list into an arena dropped whole once its few names are
// taken); on_top_per_all_parsing counts that parse as parsing too.
// fetch_parse_cpu_ms is the same 21 requests read through the client session alone (transfer and
// parse, no evaluation); beyond_fetch_per_parse is the rest of the call against the parse time.
// BM_ParseDocuments, BM_EvaluateDocuments and BM_MatchLookups time the pieces alone.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

#include "bench_settings.h"
#include "client/response_cache.h"
#include "client/session.h"
#include "common/json.h"
#include "common/paths.h"
#include "common/settings.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"
#include "export_inventory/match_stats/match_stats.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

constexpr uint64_t WORLD_SEED = 20240917;
constexpr int64_t MATCHES = 20;

struct bench_env {
  fs::path root;
  std::unique_ptr<emulator::emulator_server> server;
  std::unique_ptr<client::session> session;
  std::vector<std::string> documents;  // the texts of the listed matches, in list order
  std::vector<std::string> paths;      // the history request and the detail requests
  // The cached catalogue lists the call reads, as often as it reads them (the map list twice).
  std::vector<std::string> lists;
};

bench_env& environment() {
  static bench_env env = [] {
    bench_env e;
    e.root = fs::temp_directory_path() /
             ("zelvo_match_stats_bench_" + std::to_string(std::random_device{}()));
    const fs::path world = e.root / "world";
    emulator::generate_world(world, WORLD_SEED, emulator::world_size::realistic);
    fs::create_directories(e.root / "home");
    bench::change_settings([&](common::settings& s) {
      s.home = e.root / "home";
      s.retry_backoff = 0;
    });
    emulator::emulator_options opts;
    opts.world = world;
    opts.localappdata = e.root / "localappdata";
    fs::create_directories(opts.localappdata);
    e.server = std::make_unique<emulator::emulator_server>(opts);
    e.server->start();
    common::use_settings(e.server->client_settings(common::current_settings()));
    e.session = std::make_unique<client::session>(client::start_session("eu"));

    const std::string puuid = e.session->puuid();
    e.paths.push_back("/match-history/v1/history/" + puuid +
                      "?startIndex=0&endIndex=" + std::to_string(MATCHES) + "&queue=competitive");
    const json::value history = e.session->pd_get(e.paths.front());
    for (const json::value& entry : common::get_array(history, "History")) {
      e.paths.push_back("/match-details/v1/matches/" + common::get_string(entry, "MatchID"));
      e.documents.push_back(
          common::read_file(world / "pd" / "eu" / "match-details" / "v1" / "matches" /
                            (common::get_string(entry, "MatchID") + ".json")));
    }
    if (e.documents.size() != static_cast<size_t>(MATCHES)) {
      throw std::runtime_error("the realistic world lists " + std::to_string(e.documents.size()) +
                               " competitive matches, not 20");
    }
    size_t bytes = 0;
    for (const std::string& d : e.documents) bytes += d.size();
    std::cerr << "20 match documents, " << bytes << " bytes\n";
    return e;
  }();
  return env;
}

// Seconds of CPU time used by this thread (wall time where that clock is not available).
double thread_seconds() {
#if defined(_WIN32)
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#else
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
}

double wall_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The diagnostic lines go to the null device while the call runs, so that they do not mix with
// the report; writing them is still part of the time. They are written to the C stream under the
// console lock (common::print_line), so it is the descriptor of standard output that is
// redirected for the while.
class quiet_stdout {
 public:
  quiet_stdout() {
    std::fflush(stdout);
#if defined(_WIN32)
    saved_ = _dup(_fileno(stdout));
    const int null = _open("NUL", _O_WRONLY);
    _dup2(null, _fileno(stdout));
    _close(null);
#else
    saved_ = dup(fileno(stdout));
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, fileno(stdout));
    close(null);
#endif
  }
  ~quiet_stdout() {
    std::fflush(stdout);
#if defined(_WIN32)
    _dup2(saved_, _fileno(stdout));
    _close(saved_);
#else
    dup2(saved_, fileno(stdout));
    close(saved_);
#endif
  }
  quiet_stdout(const quiet_stdout&) = delete;
  quiet_stdout& operator=(const quiet_stdout&) = delete;

 private:
  int saved_ = -1;
};

json::object match_stats_quietly(const bench_env& env) {
  quiet_stdout quiet;
  return export_inventory::get_match_stats(*env.session, MATCHES);
}

void parse_all(const bench_env& env) {
  for (const std::string& text : env.documents) {
    json::value doc = common::parse_json(text);
    benchmark::DoNotOptimize(doc);
  }
}

// The lists parsed as the lookups parse them: each into an arena dropped whole.
void parse_lists(const bench_env& env) {
  for (const std::string& text : env.lists) {
    json::monotonic_resource arena;
    json::value list = common::parse_json(text, &arena);
    benchmark::DoNotOptimize(list);
  }
}

// The same 21 requests as the call, each answer parsed by the client and dropped: what reading
// the matches costs before any evaluation.
void fetch_all(const bench_env& env) {
  for (const std::string& path : env.paths) {
    json::value answer = env.session->pd_get(path);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_MatchStatsThenParse(benchmark::State& state) {
  bench_env& env = environment();
  // The first call fills the response cache; every measured call reads the lookups from disk.
  const json::object warm = match_stats_quietly(env);
  if (warm.at("matches_analyzed").as_int64() != MATCHES) {
    state.SkipWithError("not every match was evaluated");
    return;
  }
  if (env.lists.empty()) {
    for (const char* key : {"weapons_de-DE", "agents_de-DE", "maps_de-DE", "maps_de-DE"}) {
      env.lists.push_back(common::read_file(client::cache_dir() / (std::string(key) + ".json")));
    }
  }
  double call_cpu = 0, call_wall = 0, parse_cpu = 0, lists_cpu = 0, fetch_cpu = 0;
  for (auto _ : state) {
    const double w0 = wall_seconds();
    const double t0 = thread_seconds();
    json::object stats = match_stats_quietly(env);
    const double t1 = thread_seconds();
    const double w1 = wall_seconds();
    parse_all(env);
    const double t2 = thread_seconds();
    parse_lists(env);
    const double t3 = thread_seconds();
    fetch_all(env);
    const double t4 = thread_seconds();
    benchmark::DoNotOptimize(stats);
    call_cpu += t1 - t0;
    call_wall += w1 - w0;
    parse_cpu += t2 - t1;
    lists_cpu += t3 - t2;
    fetch_cpu += t4 - t3;
  }
  const double n = static_cast<double>(state.iterations());
  const double call_ms = call_cpu * 1e3 / n;
  const double parse_ms = parse_cpu * 1e3 / n;
  state.counters["call_cpu_ms"] = call_ms;
  state.counters["call_wall_ms"] = call_wall * 1e3 / n;
  state.counters["parse_cpu_ms"] = parse_ms;
  state.counters["on_top_cpu_ms"] = call_ms - parse_ms;
  state.counters["on_top_per_parse"] = (call_ms - parse_ms) / parse_ms;
  // The same split when the parse of the cached catalogue lists counts as parsing too.
  const double all_parse_ms = parse_ms + lists_cpu * 1e3 / n;
  state.counters["lists_parse_cpu_ms"] = all_parse_ms - parse_ms;
  state.counters["on_top_per_all_parsing"] = (call_ms - all_parse_ms) / all_parse_ms;
  // What the call adds to fetching and parsing the answers through the client: the lookups, the
  // evaluation and the diagnostics.
  const double fetch_ms = fetch_cpu * 1e3 / n;
  state.counters["fetch_parse_cpu_ms"] = fetch_ms;
  state.counters["beyond_fetch_per_parse"] = (call_ms - fetch_ms) / parse_ms;
}

void BM_ParseDocuments(benchmark::State& state) {
  const bench_env& env = environment();
  size_t bytes = 0;
  for (const std::string& d : env.documents) bytes += d.size();
  for (auto _ : state) parse_all(env);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The evaluation alone: the accumulator over the 20 parsed documents with warm lookups.
void BM_EvaluateDocuments(benchmark::State& state) {
  const bench_env& env = environment();
  std::vector<json::value> parsed;
  for (const std::string& d : env.documents) parsed.push_back(common::parse_json(d));
  const export_inventory::match_lookups lookups = export_inventory::get_match_lookups();
  for (auto _ : state) {
    quiet_stdout quiet;
    export_inventory::match_stats_accumulator stats(env.session->puuid(), lookups);
    for (const json::value& doc : parsed) stats.add_match(doc);
    json::object record = stats.finish();
    benchmark::DoNotOptimize(record);
  }
}

// The four lookups from the warm response cache.
void BM_MatchLookups(benchmark::State& state) {
  environment();
  export_inventory::get_match_lookups();
  for (auto _ : state) {
    export_inventory::match_lookups lookups = export_inventory::get_match_lookups();
    benchmark::DoNotOptimize(lookups);
  }
}

BENCHMARK(BM_MatchStatsThenParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchLookups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench_env& env = environment();
  env.session.reset();
  env.server->stop();
  std::error_code ec;
  fs::remove_all(env.root, ec);
  return 0;
}
