// Embedding every image of a realistic snapshot as data URIs: cold (every image downloaded from
// the emulator, no delay) and warm (every image in the download cache).
//
// The snapshot is the one the pipeline builds from the emulator's realistic world, taken before
// its images are embedded (the world's image route answers 404 while it is built, so every link
// stays a link). Every image the snapshot links to is then written into the world with the size
// of its kind of image in the real catalogue (skin icons of 100-200 kB, large card art of about
// 450 kB, tier icons of a few kB; the bytes are a PNG signature and noise, which Base64 encodes
// as fast as a real image), so the figures weigh encoding as a player's export does.
//
// Reported per run: images per second (distinct links embedded), bytes per second of Base64
// output (each distinct image is encoded once; the copies of a repeated link are not counted),
// and the peak of live heap memory during the call (input snapshot included) against the final
// snapshot's size as compact JSON. Goals, warm: at least 500 MB/s of Base64 output and a peak
// under three times the final snapshot. The cold peak includes the buffers of the in-process
// emulator that serves the downloads. On a shared machine the wall time includes waiting for a
// core, so base64_MB_per_cpu_s gives the same rate per second of CPU time of the whole process
// (for the warm run, the calling thread's; for the cold run, the workers' and the emulator's too).
//
// Before timing, one embedding is checked: no link may be left and every data URI must hold the
// bytes of its link's file, so a faster embedding that drops or mixes images fails instead.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench_settings.h"
#include "client/response_cache.h"
#include "common/encoding.h"
#include "common/json_writer.h"
#include "common/paths.h"
#include "common/settings.h"
#include "emulator/emulator.h"
#include "emulator/generator/generate.h"
#include "export_inventory/snapshot/build_snapshot.h"
#include "export_inventory/snapshot/image_embedding.h"

// --- live heap accounting ------------------------------------------------------------------------

namespace {
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void note_alloc(void* p) {
  if (!p) return;
  const int64_t now = g_live.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                      static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void note_free(void* p) {
  if (p) g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}
void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void* counted_aligned_alloc(std::size_t n, std::align_val_t a) {
  const std::size_t align = static_cast<std::size_t>(a);
  void* p = std::aligned_alloc(align, (std::max<std::size_t>(n, 1) + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void counted_free(void* p) {
  note_free(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted_alloc(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return counted_aligned_alloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_aligned_alloc(n, a); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_free(p); }

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
namespace ei = export_inventory;

constexpr uint64_t WORLD_SEED = 20260307;

// Typical sizes of the real catalogue's images by kind (the first segment of the world's image
// path), in bytes; each image gets its kind's size within +-25 %. Skin icons (skins,
// skin-chromas) and anything else: 150 kB.
std::size_t typical_size(std::string_view kind) {
  const std::pair<std::string_view, std::size_t> sizes[] = {
      {"contenttiers", 4'000},
      {"playercards-small", 12'000},
      {"playercards-wide", 150'000},
      {"playercards-large", 450'000},
      {"playercards", 15'000},
      {"buddies", 30'000},
      {"sprays-full", 150'000},
      {"sprays-transparent", 120'000},
      {"sprays", 60'000},
      {"spray", 60'000},
      {"skin-chromas-full", 300'000},
      {"skin-chromas-swatch", 3'000},
      {"maps-splash", 900'000},
      {"agents-portrait", 600'000},
      {"weapons-killstream", 8'000},
  };
  for (const auto& [name, size] : sizes) {
    if (kind == name) return size;
  }
  return 150'000;  // skin levels, chromas and everything else: a skin icon
}

struct bench_env {
  fs::path root;
  std::unique_ptr<emulator::emulator_server> server;
  json::object snapshot;  // before embedding
  std::vector<std::string> links;
  std::map<std::string, std::string> files;  // link -> the bytes its image host serves
  int64_t base64_bytes = 0;
  std::map<std::string, int> kinds;
};

bench_env& environment() {
  static bench_env env = [] {
    bench_env e;
    e.root = fs::temp_directory_path() /
             ("zelvo-images-bench-" + std::to_string(common::current_process_id()));
    const fs::path world = e.root / "world";
    emulator::generate_world(world, WORLD_SEED, emulator::world_size::realistic);
    bench::change_settings([&](common::settings& s) {
      s.home = e.root / "home";
      s.retry_backoff = 0;
    });
    emulator::emulator_options opts;
    opts.world = world;
    opts.localappdata = e.root / "localappdata";
    e.server = std::make_unique<emulator::emulator_server>(opts);
    e.server->start();
    common::use_settings(e.server->client_settings(common::current_settings()));

    e.server->set_fault(emulator::fault::parse("GET /images/* status=404"));
    e.snapshot = ei::build_snapshot("eu");
    e.server->clear_faults();
    fs::remove_all(ei::image_cache_dir());

    ei::_collect_image_urls(e.snapshot, e.links);
    const std::string base = e.server->http_base() + "/images/";
    std::mt19937_64 noise(WORLD_SEED);
    for (const std::string& link : e.links) {
      const std::string path = link.substr(base.size());
      const std::string kind = path.substr(0, path.find('/'));
      ++e.kinds[kind];
      const std::size_t typical = typical_size(kind);
      std::size_t size = typical * 3 / 4 + static_cast<std::size_t>(noise() % (typical / 2 + 1));
      std::string bytes = "\x89PNG\r\n\x1a\n";
      bytes.resize(size);
      for (std::size_t i = 8; i + 8 <= size; i += 8) {
        const uint64_t r = noise();
        std::memcpy(bytes.data() + i, &r, 8);
      }
      common::write_file_atomic(world / "images" / path, bytes);
      e.base64_bytes += static_cast<int64_t>((bytes.size() + 2) / 3 * 4);
      e.files.emplace(link, std::move(bytes));
    }
    return e;
  }();
  return env;
}

// One embedding checked: no link left and every data URI holds its link's bytes.
bool embedding_is_right() {
  bench_env& env = environment();
  fs::remove_all(ei::image_cache_dir());
  const json::object result = ei::embed_images_as_data_uris(env.snapshot);
  std::vector<std::string> left;
  ei::_collect_image_urls(result, left);
  if (!left.empty()) {
    std::cerr << left.size() << " image links left after embedding, e.g. " << left.front() << "\n";
    return false;
  }
  // Walk the original and the result side by side.
  std::size_t checked = 0;
  bool right = true;
  auto walk = [&](auto&& self, const json::value& before, const json::value& after) -> void {
    if (before.is_object()) {
      for (const auto& m : before.get_object())
        self(self, m.value(), after.get_object().at(m.key()));
    } else if (before.is_array()) {
      for (std::size_t i = 0; i < before.get_array().size(); ++i)
        self(self, before.get_array()[i], after.get_array()[i]);
    } else if (before.is_string()) {
      auto it = env.files.find(std::string(before.get_string()));
      if (it == env.files.end()) return;
      ++checked;
      if (after.get_string() != "data:image/png;base64," + common::base64_encode(it->second)) {
        std::cerr << "Wrong data URI for " << it->first << "\n";
        right = false;
      }
    }
  };
  walk(walk, env.snapshot, result);
  if (checked < env.links.size()) {
    std::cerr << "Only " << checked << " of " << env.links.size() << " links were checked.\n";
    return false;
  }
  return right;
}

// CPU time of the whole process (every thread) in seconds.
double process_cpu_s() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void run(benchmark::State& state, bool cold) {
  bench_env& env = environment();
  if (!cold) {
    json::object warmed = ei::embed_images_as_data_uris(env.snapshot);  // fills the cache
  }
  int64_t peak = 0;
  std::size_t final_size = 0;
  double cpu_s = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) fs::remove_all(ei::image_cache_dir());
    const int64_t baseline = g_live.load();
    g_peak.store(baseline);
    json::object input = env.snapshot;
    state.ResumeTiming();
    const double cpu_start = process_cpu_s();
    json::object result = ei::embed_images_as_data_uris(std::move(input));
    cpu_s += process_cpu_s() - cpu_start;
    state.PauseTiming();
    peak = std::max(peak, g_peak.load() - baseline);
    if (final_size == 0) final_size = common::to_json_compact(result).size();
    { json::object drop = std::move(result); }
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(n) * env.base64_bytes);
  state.counters["images_per_s"] =
      benchmark::Counter(n * static_cast<double>(env.links.size()), benchmark::Counter::kIsRate);
  state.counters["images"] = static_cast<double>(env.links.size());
  state.counters["base64_MB_per_cpu_s"] =
      cpu_s > 0 ? n * static_cast<double>(env.base64_bytes) / 1e6 / cpu_s : 0;
  state.counters["base64_MB"] = static_cast<double>(env.base64_bytes) / 1e6;
  state.counters["snapshot_in_MB"] =
      static_cast<double>(common::to_json_compact(env.snapshot).size()) / 1e6;
  state.counters["snapshot_out_MB"] = static_cast<double>(final_size) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_per_final"] =
      final_size ? static_cast<double>(peak) / static_cast<double>(final_size) : 0;
}

void BM_EmbedImagesCold(benchmark::State& state) { run(state, true); }
void BM_EmbedImagesWarm(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_EmbedImagesCold)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_EmbedImagesWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_env& env = environment();
  std::cerr << env.links.size() << " distinct image links:";
  for (const auto& [kind, n] : env.kinds) std::cerr << " " << kind << " " << n;
  std::cerr << "\n";
  const bool right = embedding_is_right();
  if (right) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  env.server->stop();
  std::error_code ec;
  fs::remove_all(env.root, ec);
  return right ? 0 : 1;
}
