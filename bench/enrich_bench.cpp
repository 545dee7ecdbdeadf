// Valuation of a realistic locker from a warm catalogue cache.
//
// The catalogue lists are large and parsing them is the unavoidable part of a snapshot's
// valuation. What the valuation does on top of parsing (the four skin lookups, the per-category
// indexes, naming and pricing every owned item) should stay well below that: the goal is less
// than a quarter of the parse time. BM_EnrichFromWarmCache runs the valuation in the snapshot's
// order (each lookup built, each category matched, right after its list is read) and reports
// both halves and their ratio (on_top_per_parse, below 0.25); BM_EnrichAfterParsingAll does the
// same with all lists parsed first; the others time each half, and each piece of the work on
// top, alone.
//
// Data: the emulator's realistic world (about 900 skins with their levels and chromas, the weapon
// list in two languages carrying every skin again, buddies, sprays, cards, titles) and the
// locker of its player. Its catalogue answers are written as fresh cache files, so the reads
// below never reach the network.
//
// Before timing anything, the program values the locker once and compares the SHA-1 of the
// compact JSON of `inventory` with REFERENCE_INVENTORY_SHA1, and the SHA-1 of every entry of the
// four skin lookups with REFERENCE_LOOKUPS_SHA1, so a faster valuation that changes a record (a
// value, a key, their order) or a lookup fails instead of being reported.
//
// On a shared machine times wander; instruction counts do not. To count them per half:
//   valgrind --tool=callgrind --toggle-collect='*parse_lists*' --toggle-collect='*value_on_top*'
//       zelvo_bench_enrich --benchmark_filter=BM_EnrichAfterParsingAll
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep -E 'parse_lists|value_on_top'
// Both halves run once per iteration and once more in the reference check, so the ratio of the
// two totals is the ratio per valuation.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <time.h>
#endif

#include "bench_settings.h"
#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/encoding.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/output_line.h"
#include "common/paths.h"
#include "common/settings.h"
#include "emulator/generator/generate.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/inventory/owned_items.h"

namespace {

namespace json = boost::json;
namespace ei = export_inventory;

// Nothing listens there: a cache miss fails at once instead of reaching the network.
constexpr const char* CLOSED_PORT = "http://127.0.0.1:1";

// The world the benchmark values; the SHA-1 of the compact JSON of its `inventory`, and that of
// lookups_text() of its four skin lookups, as the valuation gave them before its lookups were
// made faster. A new world generator or a new seed needs new references, taken from a build
// whose valuation is known to be right.
constexpr uint64_t WORLD_SEED = 20260307;
constexpr const char* REFERENCE_INVENTORY_SHA1 = "ae22021f634b9119feff299fbf45932d4d113d48";
constexpr const char* REFERENCE_LOOKUPS_SHA1 = "684c9a8f3c53b87575a9ebb95b748496d9036b12";

// Cache key -> the world's file below catalogue/ that answers its address.
constexpr std::pair<const char*, const char*> CATALOGUE_FILES[] = {
    {"content_tiers", "v1/contenttiers.json"},
    {"skin_data_de-DE", "v1/weapons/skins@de-DE.json"},
    {"weapons_de-DE", "v1/weapons@de-DE.json"},
    {"weapons_en", "v1/weapons.json"},
    {"skin_levels_de-DE", "v1/weapons/skinlevels@de-DE.json"},
    {"buddies_de-DE", "v1/buddies/levels@de-DE.json"},
    {"sprays_de-DE", "v1/sprays@de-DE.json"},
    {"player_cards_de-DE", "v1/playercards@de-DE.json"},
    {"titles_de-DE", "v1/playertitles@de-DE.json"},
};

// A world file as the emulator would serve it: {{BASE}} replaced by its address.
json::value read_world_file(const std::filesystem::path& file) {
  std::string text = common::read_file(file);
  static constexpr std::string_view placeholder = "{{BASE}}";
  for (std::size_t pos = text.find(placeholder); pos != std::string::npos;
       pos = text.find(placeholder, pos)) {
    text.replace(pos, placeholder.size(), CLOSED_PORT);
  }
  return common::parse_json(text);
}

struct warm_cache {
  std::filesystem::path root;
  json::object owned;
  std::size_t bytes = 0;

  warm_cache() {
    root = std::filesystem::temp_directory_path() /
           ("zelvo-enrich-bench-" + std::to_string(common::current_process_id()));
    const std::filesystem::path world = root / "world";
    emulator::generate_world(world, WORLD_SEED, emulator::world_size::realistic);

    bench::change_settings([&](common::settings& s) {
      s.home = root / "home";
      s.catalogue_url = CLOSED_PORT;
      s.retry_backoff = 0;
    });
    for (const auto& [key, file] : CATALOGUE_FILES) {
      std::string text = common::to_json_compact(read_world_file(world / "catalogue" / file));
      bytes += text.size();
      common::write_file_atomic(client::cache_dir() / (std::string(key) + ".json"), text);
    }

    const json::value player = read_world_file(world / "world.json");
    const std::string puuid = common::require_string(player, "puuid");
    const std::string shard = client::shard_of(common::get_string(player, "region", "eu"));
    for (const ei::item_type& type : ei::ITEM_TYPES) {
      const auto file = world / "pd" / shard / "store/v1/entitlements" / puuid /
                        (std::string(type.type_id) + ".json");
      owned.emplace(type.key, ei::entitlement_item_ids(read_world_file(file)));
    }
  }
  ~warm_cache() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

warm_cache& cache() {
  static warm_cache instance;
  return instance;
}

// What the valuation reads, parsed: the same calls as the pipeline makes, all served from disk.
struct parsed_lists {
  json::value tiers, skins, weapons_de, weapons_en;
  std::array<ei::catalogue_list, 5> categories;
};

// The nine catalogue reads of a valuation, in the snapshot's order: tiers, skins, weapons in the
// interface language, weapons in English, then the lists of the five categories.
struct list_read {
  std::string url, key;
};

const std::array<list_read, 9>& list_reads() {
  static const std::array<list_read, 9> reads = [] {
    const std::string lang = client::LANG;
    std::array<list_read, 9> r{{
        {client::catalogue_url("/v1/contenttiers"), "content_tiers"},
        {client::catalogue_url("/v1/weapons/skins?language=" + lang), "skin_data_" + lang},
        {client::catalogue_url("/v1/weapons?language=" + lang), "weapons_" + lang},
        {client::catalogue_url("/v1/weapons"), "weapons_en"},
    }};
    for (std::size_t i = 0; i < ei::ITEM_TYPES.size(); ++i) {
      const ei::item_type& type = ei::ITEM_TYPES[i];
      r[4 + i] = {client::catalogue_url(std::string(type.catalogue_path) + "?language=" + lang),
                  ei::catalogue_cache_key(type)};
    }
    return r;
  }();
  return reads;
}

json::value read_list(std::size_t i) {
  return client::_cached_get_json(list_reads()[i].url, list_reads()[i].key);
}

parsed_lists parse_lists() {
  cache();  // the cache files and the settings pointing at them
  parsed_lists p;
  p.tiers = read_list(0);
  p.skins = read_list(1);
  p.weapons_de = read_list(2);
  p.weapons_en = read_list(3);
  for (std::size_t i = 0; i < ei::ITEM_TYPES.size(); ++i) p.categories[i].answer = read_list(4 + i);
  return p;
}

json::object value_on_top(const parsed_lists& p, const json::object& owned) {
  const ei::content_tier_map tiers = ei::content_tiers_from(p.tiers);
  const ei::skin_data_map skin_data = ei::skin_data_map_from(p.skins);
  const ei::skin_weapon_map weapons = ei::skin_weapon_map_from(p.weapons_de);
  const ei::melee_skin_set melee = ei::melee_skin_ids_from(p.weapons_en);
  return ei::enrich_items_from(owned, p.categories, tiers, skin_data, weapons, melee,
                               common::print_line);
}

void BM_ParseCatalogueLists(benchmark::State& state) {
  warm_cache& c = cache();
  for (auto _ : state) benchmark::DoNotOptimize(parse_lists());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}

void BM_EnrichOnTopOfParse(benchmark::State& state) {
  warm_cache& c = cache();
  const parsed_lists p = parse_lists();
  int64_t items = 0;
  for (auto _ : state) {
    json::object inventory = value_on_top(p, c.owned);
    items = 0;
    for (const auto& category : inventory)
      items += static_cast<int64_t>(category.value().as_array().size());
    benchmark::DoNotOptimize(inventory);
  }
  state.counters["items"] = static_cast<double>(items);
}

// CPU time of the calling thread in milliseconds, where the platform offers it cheaply: a busy
// machine then delays the halves without lengthening them. Wall time elsewhere.
double thread_cpu_ms() {
#if defined(_WIN32)
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
#else
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
#endif
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Time of the two halves of one valuation: a stopwatch that adds the time since the last switch
// to the half that was running.
class halves {
 public:
  enum half { PARSE, ON_TOP };
  void enter(half next) {
    stop();
    running_ = next;
    cpu_start_ = thread_cpu_ms();
    wall_start_ = std::chrono::steady_clock::now();
  }
  void stop() {
    if (!running_) return;
    cpu_[*running_] += thread_cpu_ms() - cpu_start_;
    wall_[*running_] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start_)
            .count();
    running_.reset();
  }
  double cpu(half h) const { return cpu_[h]; }
  double wall(half h) const { return wall_[h]; }

 private:
  std::optional<half> running_;
  double cpu_start_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
  double cpu_[2] = {0, 0}, wall_[2] = {0, 0};
};

// The valuation as the snapshot runs it: each lookup is built right after its list is read
// (get_content_tiers() ... get_melee_skin_ids()), and each category is matched right after its
// list is read (enrich_items()). The answers are kept in `answers` and freed by the caller, out
// of both halves, as in BM_EnrichAfterParsingAll: the allocator's upkeep for these frees then
// falls to the next parse, in both benchmarks alike.
json::object value_as_snapshot(const json::object& owned, halves& h,
                               std::array<json::value, 9>& answers) {
  using enum halves::half;
  json::object inventory;
  {
    h.enter(PARSE);
    answers[0] = read_list(0);
    h.enter(ON_TOP);
    const ei::content_tier_map tiers = ei::content_tiers_from(answers[0]);
    h.enter(PARSE);
    answers[1] = read_list(1);
    h.enter(ON_TOP);
    const ei::skin_data_map skin_data = ei::skin_data_map_from(answers[1]);
    h.enter(PARSE);
    answers[2] = read_list(2);
    h.enter(ON_TOP);
    const ei::skin_weapon_map weapons = ei::skin_weapon_map_from(answers[2]);
    h.enter(PARSE);
    answers[3] = read_list(3);
    h.enter(ON_TOP);
    const ei::melee_skin_set melee = ei::melee_skin_ids_from(answers[3]);
    inventory.reserve(ei::ITEM_TYPES.size());
    for (std::size_t i = 0; i < ei::ITEM_TYPES.size(); ++i) {
      h.enter(PARSE);
      answers[4 + i] = read_list(4 + i);
      h.enter(ON_TOP);
      const std::string_view key = ei::ITEM_TYPES[i].key;
      inventory.emplace(key, ei::enrich_category_from(i, owned.at(key).as_array(), answers[4 + i],
                                                      tiers, skin_data, weapons, melee));
    }
  }  // the lookups are freed on top of parsing too
  h.stop();
  return inventory;
}

// Reports the halves of `valuate(h)` over all iterations: their means (thread CPU time), their
// fastest iterations (wall time), and the median of the per-iteration ratios, on_top_per_parse
// in thread CPU time and on_top_per_parse_wall in wall time. Taken per iteration, a ratio
// compares two halves that ran moments apart under the same load.
template <typename Valuate>
void report_halves(benchmark::State& state, Valuate&& valuate) {
  using enum halves::half;
  warm_cache& c = cache();
  double parse_sum = 0, on_top_sum = 0;
  double parse_min = 1e300, on_top_min = 1e300;
  std::vector<double> ratios, wall_ratios;
  int64_t total = 0;
  for (auto _ : state) {
    halves h;
    json::object inventory = valuate(h);
    total = ei::total_value_vp(inventory);
    parse_sum += h.cpu(PARSE);
    on_top_sum += h.cpu(ON_TOP);
    parse_min = std::min(parse_min, h.wall(PARSE));
    on_top_min = std::min(on_top_min, h.wall(ON_TOP));
    if (h.cpu(PARSE) > 0) ratios.push_back(h.cpu(ON_TOP) / h.cpu(PARSE));
    if (h.wall(PARSE) > 0) wall_ratios.push_back(h.wall(ON_TOP) / h.wall(PARSE));
    benchmark::DoNotOptimize(inventory);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parse_sum / n;
  state.counters["on_top_ms"] = on_top_sum / n;
  state.counters["parse_ms_min"] = parse_min;
  state.counters["on_top_ms_min"] = on_top_min;
  state.counters["on_top_per_parse"] = median(ratios);
  state.counters["on_top_per_parse_wall"] = median(wall_ratios);
  state.counters["catalogue_MB"] = static_cast<double>(c.bytes) / 1e6;
  state.counters["total_value_vp"] = static_cast<double>(total);
}

// The goal's figure: the valuation in the snapshot's order (value_as_snapshot()).
void BM_EnrichFromWarmCache(benchmark::State& state) {
  report_halves(state, [](halves& h) {
    std::array<json::value, 9> answers;
    return value_as_snapshot(cache().owned, h, answers);
  });
}

// All nine lists parsed first, then all the work on top of them. The parsed lists are long out
// of the processor's caches when the work on top reaches them, so this order costs more than the
// snapshot's; it is kept to compare with earlier figures taken this way.
void BM_EnrichAfterParsingAll(benchmark::State& state) {
  report_halves(state, [](halves& h) {
    h.enter(halves::PARSE);
    const parsed_lists p = parse_lists();
    h.enter(halves::ON_TOP);
    json::object inventory = value_on_top(p, cache().owned);
    h.stop();
    return inventory;
  });
}

// The pieces of the work on top of parsing, one by one.
template <typename Build>
void on_top_piece(benchmark::State& state, Build&& build) {
  const parsed_lists p = parse_lists();
  for (auto _ : state) benchmark::DoNotOptimize(build(p));
}

void BM_ContentTiers(benchmark::State& state) {
  on_top_piece(state, [](const parsed_lists& p) { return ei::content_tiers_from(p.tiers); });
}
void BM_SkinDataMap(benchmark::State& state) {
  on_top_piece(state, [](const parsed_lists& p) { return ei::skin_data_map_from(p.skins); });
  state.counters["entries"] =
      static_cast<double>(ei::skin_data_map_from(parse_lists().skins).size());
}
void BM_SkinWeaponMap(benchmark::State& state) {
  on_top_piece(state, [](const parsed_lists& p) { return ei::skin_weapon_map_from(p.weapons_de); });
}
void BM_MeleeSkinIds(benchmark::State& state) {
  on_top_piece(state, [](const parsed_lists& p) { return ei::melee_skin_ids_from(p.weapons_en); });
}
void BM_EnrichItemsFrom(benchmark::State& state) {
  const parsed_lists p = parse_lists();
  const ei::content_tier_map tiers = ei::content_tiers_from(p.tiers);
  const ei::skin_data_map skin_data = ei::skin_data_map_from(p.skins);
  const ei::skin_weapon_map weapons = ei::skin_weapon_map_from(p.weapons_de);
  const ei::melee_skin_set melee = ei::melee_skin_ids_from(p.weapons_en);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ei::enrich_items_from(cache().owned, p.categories, tiers, skin_data,
                                                   weapons, melee, common::print_line));
  }
}

BENCHMARK(BM_ParseCatalogueLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnrichOnTopOfParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnrichFromWarmCache)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_EnrichAfterParsingAll)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ContentTiers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinDataMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinWeaponMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeleeSkinIds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnrichItemsFrom)->Unit(benchmark::kMicrosecond);

std::string text_or_none(const std::optional<std::string>& text) {
  return text ? "\"" + *text + "\"" : "none";
}

// Every entry of the four lookups as one line, the lines sorted: equal texts mean equal lookups.
std::string lookups_text(const parsed_lists& p) {
  std::vector<std::string> lines;
  for (const auto& [uuid, tier] : ei::content_tiers_from(p.tiers)) {
    lines.push_back("tier " + uuid + " " + tier.name + " " + text_or_none(tier.icon));
  }
  ei::skin_data_map_from(p.skins).for_each([&](std::string_view uuid, const ei::skin_data& data) {
    lines.push_back("skin " + std::string(uuid) + " " + text_or_none(data.icon) + " " +
                    text_or_none(data.tier_uuid));
  });
  ei::skin_weapon_map_from(p.weapons_de)
      .for_each([&](std::string_view uuid, const std::optional<std::string>& weapon) {
        lines.push_back("weapon " + std::string(uuid) + " " + text_or_none(weapon));
      });
  for (const auto& uuid : ei::melee_skin_ids_from(p.weapons_en)) lines.push_back("melee " + uuid);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Values the locker once and compares the result and the lookups with their references. False
// (with the reason on standard error) when either differs.
bool results_match_references() {
  cache();  // generated here, so that no instruction count of parse_lists() includes it
  const parsed_lists p = parse_lists();
  const json::object inventory = value_on_top(p, cache().owned);
  const std::string digest = common::sha1_hex(common::to_json_compact(inventory));
  halves h;
  std::array<json::value, 9> answers;
  const json::object in_snapshot_order = value_as_snapshot(cache().owned, h, answers);
  if (common::to_json_compact(in_snapshot_order) != common::to_json_compact(inventory)) {
    std::cerr << "The valuation in the snapshot's order differs from the one after parsing all.\n";
    return false;
  }
  const std::string lookups_digest = common::sha1_hex(lookups_text(p));
  bool same = true;
  if (digest != REFERENCE_INVENTORY_SHA1) {
    std::size_t items = 0;
    for (const auto& category : inventory) items += category.value().as_array().size();
    std::cerr << "The valuation of the world's locker differs from the reference: SHA-1 " << digest
              << " instead of " << REFERENCE_INVENTORY_SHA1 << " (" << items << " items, "
              << ei::total_value_vp(inventory) << " VP).\n";
    same = false;
  }
  if (lookups_digest != REFERENCE_LOOKUPS_SHA1) {
    std::cerr << "The skin lookups of the world differ from the reference: SHA-1 " << lookups_digest
              << " instead of " << REFERENCE_LOOKUPS_SHA1 << ".\n";
    same = false;
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!results_match_references()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
