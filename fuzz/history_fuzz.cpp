// libFuzzer target: the history of checks (export_inventory::_load_history, account_entries,
// compare_with_history and get_previous_check_comparison). Each input is written as
// history.json in a scratch data folder and taken through the loader and a whole check.
//
// The loader gives the stored array or an empty one. A check never throws, returns the same
// comparison as compare_with_history over the account's own entries, and leaves a history file that
// parses and ends with the new entry; a file that was not a JSON array is kept byte for byte as
// history.json.bak. The comparison must be JSON the pages can read. A violation, an exception, a
// crash or a sanitizer report (an overflow in the level or day arithmetic) is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "common/paths.h"
#include "export_inventory/ranking/check_history.h"
#include "scratch_dir.h"

namespace {

namespace json = boost::json;
namespace ei = export_inventory;

// 2026-12-15 14:00:00 UTC.
constexpr int64_t NOW_US = 1'797'343'200'000'000;
constexpr std::string_view PUUID = "0f0e0d0c-0000-4000-8000-000000000001";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path dir = zelvo_fuzz::scratch_dir("history");
  zelvo_fuzz::use_data_dir(dir);
  // A zone with summer time, so the local dates go through the zone's rules.
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  common::set_now_for_testing(NOW_US);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  std::filesystem::remove(ei::history_backup_path(), ec);
  zelvo_fuzz::write_bytes(ei::history_path(), text);

  const json::array loaded = ei::_load_history();
  const std::optional<json::value> parsed = common::try_parse_json(text);
  const bool is_history = parsed && parsed->is_array();
  if (is_history ? loaded != parsed->get_array() : !loaded.empty()) __builtin_trap();

  // The current check: a level from the account service may be any number.
  static constexpr std::optional<int64_t> LEVELS[] = {
      std::nullopt, 37, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
  const std::optional<int64_t> level = LEVELS[size % 4];
  json::array current_ids{"b-skin", "a-skin", "a-skin", 7};

  const json::value comparison = ei::compare_with_history(ei::account_entries(loaded, PUUID),
                                                          current_ids, "GOLD 2", level, NOW_US);
  if (!common::try_parse_json(common::to_json_compact(comparison))) __builtin_trap();

  const json::value checked =
      ei::get_previous_check_comparison(current_ids, "GOLD 2", level, PUUID, 1234);
  if (checked != comparison) __builtin_trap();

  const json::array saved = ei::_load_history();
  const json::array own = ei::account_entries(saved, PUUID);
  if (own.empty() || own.size() > ei::HISTORY_MAX_ENTRIES) __builtin_trap();
  // Every entry the check could read is now stamped with an account.
  for (const json::value& e : own) {
    if (!e.is_object() || !e.get_object().contains("puuid")) __builtin_trap();
  }
  if (saved.back() != ei::history_entry(current_ids, "GOLD 2", level, PUUID, 1234, NOW_US))
    __builtin_trap();
  if (!is_history && common::read_file(ei::history_backup_path()) != text) __builtin_trap();
  return 0;
}
