// Analysis of every player of a realistic match-details document.
//
// Parsing the JSON text is the unavoidable part of analysing a stored match; the analysis of all
// ten players on top of it (reading the parsed value into the document structs and computing ten
// analysis records) should cost less than that parse: analyze_per_parse below 1.
//
// The documents come from the emulator's world generator (realistic size, fixed seed), with
// playerLocations, damage entries and economy for every player and round. Argument 0 is the
// largest ten-player team match of the generated world (the coach's usual case); argument 1 is
// the largest document of all, a deathmatch whose single round holds every kill, which is the
// worst case for the per-round passes. BM_ParseMatchDocument and BM_AnalyzeAll time each half
// alone; BM_ParseThenAnalyze runs both per iteration, as the match table does for a document,
// and reports both times and their ratio. The split is measured in CPU time of the running
// thread, so that a busy machine does not tilt the ratio. Like the match table, it builds the
// records in an arena of the analysing scope; BM_AnalyzeAll/…/owned_arena builds them in an arena
// the records own (the default of analyze_all), whose reference counting every value pays.

#include <benchmark/benchmark.h>

#include <array>
#include <boost/json.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <time.h>
#endif

#include "common/json.h"
#include "common/paths.h"
#include "emulator/generator/generate.h"
#include "zelvo_analytics/analysis.h"
#include "zelvo_analytics/match_document.h"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

constexpr uint64_t WORLD_SEED = 20240917;

struct sample_match {
  std::string text;
  std::string name;
  size_t players = 0;
  size_t rounds = 0;
  size_t kills = 0;
};

// The two documents of the benchmark: [0] the largest ten-player team match, [1] the largest
// document of all (a deathmatch: one long round with every kill of the match).
using samples = std::array<sample_match, 2>;

sample_match describe(const fs::path& file, std::string text) {
  sample_match m;
  const json::value doc = common::parse_json(text);
  m.text = std::move(text);
  m.name = file.filename().string();
  m.players = common::get_array(doc, "players").size();
  m.rounds = common::get_array(doc, "roundResults").size();
  m.kills = common::get_array(doc, "kills").size();
  return m;
}

// Generates a realistic world in a scratch folder and keeps the two documents.
samples load_samples() {
  const fs::path dir =
      fs::temp_directory_path() / ("zelvo_analyze_bench_" + std::to_string(std::random_device{}()));
  samples out;
  try {
    emulator::generate_world(dir, WORLD_SEED, emulator::world_size::realistic);
    const fs::path matches = dir / "pd" / "eu" / "match-details" / "v1" / "matches";
    for (const fs::directory_entry& e : fs::directory_iterator(matches)) {
      if (e.path().extension() != ".json") continue;
      sample_match m = describe(e.path(), common::read_file(e.path()));
      if (m.players == 10 && m.rounds >= 2 && m.text.size() > out[0].text.size()) out[0] = m;
      if (m.text.size() > out[1].text.size()) out[1] = std::move(m);
    }
    if (out[0].text.empty()) throw std::runtime_error("the generated world has no team match");
  } catch (...) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    throw;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  for (const sample_match& m : out) {
    std::cerr << "match document " << m.name << ": " << m.text.size() << " bytes, " << m.players
              << " players, " << m.rounds << " rounds, " << m.kills << " kills\n";
  }
  return out;
}

const sample_match& sample(const benchmark::State& state) {
  static const samples s = load_samples();
  return s.at(static_cast<size_t>(state.range(0)));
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

void add_document_counters(benchmark::State& state, const sample_match& s) {
  state.counters["doc_MB"] = static_cast<double>(s.text.size()) / 1e6;
  state.counters["players"] = static_cast<double>(s.players);
  state.counters["rounds"] = static_cast<double>(s.rounds);
  state.counters["kills"] = static_cast<double>(s.kills);
}

// JSON text to a value, nothing else.
void BM_ParseMatchDocument(benchmark::State& state) {
  const sample_match& s = sample(state);
  for (auto _ : state) {
    json::value doc = common::parse_json(s.text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(s.text.size()));
  add_document_counters(state, s);
}

// The analysis of every player from the parsed value (reading the document included), in an
// arena of the analysing scope (argument 1: 0) or in one the records own (argument 1: 1).
void BM_AnalyzeAll(benchmark::State& state) {
  const sample_match& s = sample(state);
  const json::value doc = common::parse_json(s.text);
  const bool owned_arena = state.range(1) != 0;
  for (auto _ : state) {
    if (owned_arena) {
      json::array records = zelvo_analytics::analyze_all(doc);
      benchmark::DoNotOptimize(records);
    } else {
      json::monotonic_resource arena;
      json::array records = zelvo_analytics::analyze_all(doc, &arena);
      benchmark::DoNotOptimize(records);
    }
  }
  add_document_counters(state, s);
}

// Reading the parsed value into the document structs alone (part of BM_AnalyzeAll).
void BM_ReadMatchDocument(benchmark::State& state) {
  const sample_match& s = sample(state);
  const json::value doc = common::parse_json(s.text);
  for (auto _ : state) {
    zelvo_analytics::match_document m = zelvo_analytics::read_match_document(doc);
    benchmark::DoNotOptimize(m);
  }
}

// Both halves in one iteration, timed separately, as the coach runs them on a stored match.
void BM_ParseThenAnalyze(benchmark::State& state) {
  const sample_match& s = sample(state);
  double parse = 0;
  double analyze = 0;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    json::value doc = common::parse_json(s.text);
    const double t1 = thread_seconds();
    {
      json::monotonic_resource arena;
      json::array records = zelvo_analytics::analyze_all(doc, &arena);
      benchmark::DoNotOptimize(records);
    }
    const double t2 = thread_seconds();
    parse += t1 - t0;
    analyze += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double parse_us = parse * 1e6 / n;
  const double analyze_us = analyze * 1e6 / n;
  state.counters["parse_us"] = parse_us;
  state.counters["analyze_us"] = analyze_us;
  state.counters["analyze_per_parse"] = analyze_us / parse_us;
  add_document_counters(state, s);
}

BENCHMARK(BM_ParseMatchDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeAll)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"", "owned_arena"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMatchDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseThenAnalyze)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
