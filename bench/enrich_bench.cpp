// Valuation of a realistic locker from a warm catalogue cache.
//
// The catalogue lists are large and parsing them is the unavoidable part of a snapshot's
// valuation. What the valuation does on top of parsing (the four skin lookups, the per-category
// indexes, naming and pricing every owned item) should stay well below that: the goal is less
// than a quarter of the parse time. BM_EnrichFromWarmCache reports both and their ratio
// (on_top_per_parse); the others time each half, and each piece of the work on top, alone.
//
// Data: the emulator's realistic world (about 900 skins with their levels and chromas, the weapon
// list in two languages carrying every skin again, buddies, sprays, cards, titles) and the
// locker of its player. Its catalogue answers are written as fresh cache files, so the reads
// below never reach the network.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "emulator/generator/generate.h"
#include "export_inventory/catalogue/skin_catalogue.h"
#include "export_inventory/client/response_cache.h"
#include "export_inventory/client/service_urls.h"
#include "export_inventory/inventory/owned_items.h"

namespace {

namespace json = boost::json;
namespace ei = export_inventory;

// Nothing listens there: a cache miss fails at once instead of reaching the network.
constexpr const char* CLOSED_PORT = "http://127.0.0.1:1";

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
           ("zelvo-enrich-bench-" + std::to_string(::getpid()));
    const std::filesystem::path world = root / "world";
    emulator::generate_world(world, 20260307, emulator::world_size::realistic);

    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("ZELVO_CATALOGUE_URL", CLOSED_PORT, 1);
    ::setenv("ZELVO_RETRY_BACKOFF", "0", 1);
    for (const auto& [key, file] : CATALOGUE_FILES) {
      std::string text = common::to_json_compact(read_world_file(world / "catalogue" / file));
      bytes += text.size();
      common::write_file_atomic(ei::cache_dir() / (std::string(key) + ".json"), text);
    }

    const json::value player = read_world_file(world / "world.json");
    const std::string puuid = common::require_string(player, "puuid");
    const std::string shard = ei::shard_of(common::get_string(player, "region", "eu"));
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

parsed_lists parse_lists() {
  cache();  // the cache files and the settings pointing at them
  const std::string lang = ei::LANG;
  parsed_lists p;
  p.tiers = ei::_cached_get_json(ei::catalogue_url("/v1/contenttiers"), "content_tiers");
  p.skins = ei::_cached_get_json(ei::catalogue_url("/v1/weapons/skins?language=" + lang),
                                 "skin_data_" + lang);
  p.weapons_de =
      ei::_cached_get_json(ei::catalogue_url("/v1/weapons?language=" + lang), "weapons_" + lang);
  p.weapons_en = ei::_cached_get_json(ei::catalogue_url("/v1/weapons"), "weapons_en");
  for (std::size_t i = 0; i < ei::ITEM_TYPES.size(); ++i) {
    const ei::item_type& type = ei::ITEM_TYPES[i];
    p.categories[i].answer = ei::_cached_get_json(
        ei::catalogue_url(std::string(type.catalogue_path) + "?language=" + lang),
        ei::catalogue_cache_key(type));
  }
  return p;
}

json::object value_on_top(const parsed_lists& p, const json::object& owned) {
  const ei::content_tier_map tiers = ei::content_tiers_from(p.tiers);
  const ei::skin_data_map skin_data = ei::skin_data_map_from(p.skins);
  const ei::skin_weapon_map weapons = ei::skin_weapon_map_from(p.weapons_de);
  const ei::melee_skin_set melee = ei::melee_skin_ids_from(p.weapons_en);
  return ei::enrich_items_from(owned, p.categories, tiers, skin_data, weapons, melee, std::cout);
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

// Both halves in one iteration, timed separately, as the snapshot runs them. Besides the means,
// the fastest iteration of each half is reported: on a shared machine the minimum is the steadier
// figure, and on_top_per_parse is taken from the minimums.
void BM_EnrichFromWarmCache(benchmark::State& state) {
  warm_cache& c = cache();
  using clock = std::chrono::steady_clock;
  using ms = std::chrono::duration<double, std::milli>;
  double parse_sum = 0, on_top_sum = 0;
  double parse_min = 1e300, on_top_min = 1e300;
  int64_t total = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    parsed_lists p = parse_lists();
    const auto t1 = clock::now();
    json::object inventory = value_on_top(p, c.owned);
    total = ei::total_value_vp(inventory);
    const auto t2 = clock::now();
    const double parse = ms(t1 - t0).count(), on_top = ms(t2 - t1).count();
    parse_sum += parse;
    on_top_sum += on_top;
    parse_min = std::min(parse_min, parse);
    on_top_min = std::min(on_top_min, on_top);
    benchmark::DoNotOptimize(inventory);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parse_sum / n;
  state.counters["on_top_ms"] = on_top_sum / n;
  state.counters["parse_ms_min"] = parse_min;
  state.counters["on_top_ms_min"] = on_top_min;
  state.counters["on_top_per_parse"] = on_top_min / parse_min;
  state.counters["catalogue_MB"] = static_cast<double>(c.bytes) / 1e6;
  state.counters["total_value_vp"] = static_cast<double>(total);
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
                                                   weapons, melee, std::cout));
  }
}

BENCHMARK(BM_ParseCatalogueLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnrichOnTopOfParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnrichFromWarmCache)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ContentTiers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinDataMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinWeaponMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeleeSkinIds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnrichItemsFrom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
