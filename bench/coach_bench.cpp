// The whole coach overview (build_overview) over a store of 100, 1 000 and 5 000 matches.
//
// The services are the emulator with the realistic generated world, started in this process.
// Every match its history lists is already stored, so the synchronisation has nothing new to
// fetch: each call costs the client session (token and Riot ID from the local API, the client
// version from the cache), one history request, the store's queries, loading and parsing every
// stored analysis, the four lookup tables from the response cache, and the evaluation.
//
// The store holds the 40 matches of the world, stored as the coach stores them, plus copies of
// their analyses under new ids and older start times (with the compressed document, as in a real
// store), up to the argument's count. The goal is below 150 ms at 1 000 matches; the time should
// grow linearly with the number of stored matches: the report fits O(N) and gives the time per
// 1 000 matches. BM_load_matches and BM_sync_matches time the two store-bound parts alone.
// BM_overview_floor is the least any overview must do: read the player's rows from the store
// (the same columns, newest first) and parse every stored analysis, nothing else.

#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <stdlib.h>

#include "bench_settings.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/settings.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"
#include "zelvo_coach/match_store.h"
#include "zelvo_coach/overview.h"
#include "zelvo_coach/sync.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace zelvo_coach;

constexpr uint64_t WORLD_SEED = 20240917;

struct bench_env {
  fs::path root;
  fs::path world;
  std::string puuid;
  std::unique_ptr<emulator::emulator_server> server;
  std::map<int64_t, fs::path> homes;  // one data folder per store size
};

// The world's 40 matches, stored for the player in a scratch store; then every row is copied
// (data and raw as they are) under new ids until the store holds `count` rows.
void fill_store(const bench_env& env, int64_t count) {
  std::vector<json::value> documents;
  for (const auto& e :
       fs::directory_iterator(env.world / "pd" / "eu" / "match-details" / "v1" / "matches")) {
    documents.push_back(common::parse_json(common::read_file(e.path())));
  }
  sqlite_connection con = _db();
  for (const json::value& doc : documents) _summarize_and_store(con, doc, env.puuid);
  con.commit();

  struct row {
    int64_t played_at;
    std::string queue, map_url, agent, data, raw;
    int64_t won;
  };
  std::vector<row> templates;
  {
    sqlite_statement q(con,
                       "SELECT played_at, queue, map_url, agent, won, data, raw FROM matches "
                       "WHERE puuid = ? ORDER BY played_at");
    q.bind(1, env.puuid);
    while (q.step()) {
      templates.push_back({q.column_int(0), q.column_text(1), q.column_text(2), q.column_text(3),
                           q.column_text(5), q.column_blob(6), q.column_int(4)});
    }
  }
  const int64_t oldest = templates.front().played_at;
  sqlite_statement insert(con,
                          "INSERT INTO matches (match_id, puuid, played_at, queue, map_url, "
                          "agent, won, data, raw, version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  con.begin_write();
  for (int64_t i = static_cast<int64_t>(templates.size()); i < count; ++i) {
    const row& t = templates[static_cast<size_t>(i) % templates.size()];
    // Older than every real match, two hours apart, so the newest match stays the world's.
    insert.bind(1, "copy-" + std::to_string(i))
        .bind(2, env.puuid)
        .bind(3, oldest - i * 7200000)
        .bind(4, t.queue)
        .bind(5, t.map_url)
        .bind(6, t.agent)
        .bind(7, t.won)
        .bind(8, t.data)
        .bind_blob(9, t.raw)
        .bind(10, ANALYSIS_VERSION);
    insert.step();
    insert.reset();
  }
  con.commit();
}

bench_env& environment() {
  static bench_env env = [] {
    bench_env e;
    e.root =
        fs::temp_directory_path() / ("zelvo_coach_bench_" + std::to_string(std::random_device{}()));
    e.world = e.root / "world";
    emulator::generate_world(e.world, WORLD_SEED, emulator::world_size::realistic);
    e.puuid =
        common::get_string(common::parse_json(common::read_file(e.world / "world.json")), "puuid");
    bench::change_settings([](common::settings& s) { s.retry_backoff = 0; });
    emulator::emulator_options opts;
    opts.world = e.world;
    opts.localappdata = e.root / "localappdata";
    fs::create_directories(opts.localappdata);
    e.server = std::make_unique<emulator::emulator_server>(opts);
    e.server->start();
    common::use_settings(e.server->client_settings(common::current_settings()));
    return e;
  }();
  return env;
}

// Points HOME at the data folder of a store with `count` matches, filling it on first use, and
// warms the response cache with one overview.
void use_store(int64_t count) {
  bench_env& env = environment();
  auto it = env.homes.find(count);
  if (it == env.homes.end()) {
    fs::path home = env.root / ("home-" + std::to_string(count));
    fs::create_directories(home);
    bench::change_settings([&](common::settings& s) { s.home = home; });
    fill_store(env, count);
    json::object warm = build_overview("eu");
    if (!warm["ok"].as_bool() || warm["new"].as_int64() != 0 ||
        warm["match_count"].as_int64() != count) {
      throw std::runtime_error("bench store not as planned: " + common::to_json_compact(warm));
    }
    env.homes.emplace(count, home);
    return;
  }
  bench::change_settings([&](common::settings& s) { s.home = it->second; });
}

void BM_build_overview(benchmark::State& state) {
  const int64_t count = state.range(0);
  use_store(count);
  for (auto _ : state) {
    json::object overview = build_overview("eu");
    benchmark::DoNotOptimize(overview);
  }
  state.SetComplexityN(count);
  // Seconds per 1 000 stored matches: flat across the arguments when the time grows linearly.
  state.counters["s_per_1000_matches"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(count) / 1000.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_load_matches(benchmark::State& state) {
  const int64_t count = state.range(0);
  use_store(count);
  const std::string puuid = environment().puuid;
  for (auto _ : state) {
    json::array matches = _load_matches(puuid, ANALYZE_QUEUES);
    benchmark::DoNotOptimize(matches);
  }
  state.SetComplexityN(count);
}

void BM_sync_matches(benchmark::State& state) {
  const int64_t count = state.range(0);
  use_store(count);
  for (auto _ : state) {
    sync_result r = sync_matches("eu");
    benchmark::DoNotOptimize(r);
  }
  state.SetComplexityN(count);
}

void BM_overview_floor(benchmark::State& state) {
  const int64_t count = state.range(0);
  use_store(count);
  const std::string puuid = environment().puuid;
  const std::string file = db_path().string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      state.SkipWithError("cannot open the match store");
      return;
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT played_at, queue, map_url, agent, won, data FROM matches "
                       "WHERE puuid = ? ORDER BY played_at DESC",
                       -1, &q, nullptr);
    sqlite3_bind_text(q, 1, puuid.data(), static_cast<int>(puuid.size()), SQLITE_STATIC);
    int64_t parsed = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, 5));
      const int size = sqlite3_column_bytes(q, 5);
      boost::system::error_code ec;
      json::value data =
          json::parse(std::string_view(text ? text : "", static_cast<size_t>(size)), ec);
      benchmark::DoNotOptimize(data);
      parsed += ec ? 0 : 1;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    if (parsed != count) state.SkipWithError("not every stored analysis parsed");
  }
  state.SetComplexityN(count);
}

// Each benchmark at 100, 1000 and 5000 stored matches, with the fitted growth.
void per_match_count(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(5000);
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);
}

BENCHMARK(BM_build_overview)->Apply(per_match_count);
BENCHMARK(BM_load_matches)->Apply(per_match_count);
BENCHMARK(BM_sync_matches)->Apply(per_match_count);
BENCHMARK(BM_overview_floor)->Apply(per_match_count);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (auto& env = environment(); env.server) {
    env.server->stop();
    std::error_code ec;
    fs::remove_all(env.root, ec);
  }
  return 0;
}
