#include "export_inventory/ranking/check_history.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "common/paths.h"
#include "common/rounding.h"

namespace export_inventory {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

constexpr int64_t US_PER_DAY = 86'400'000'000;

// An entry that cannot take part in the comparison; the whole comparison is then null.
struct unusable_entry {};

// The file as it was found. `raw` holds the bytes of a damaged file that could be read, so they
// can be kept before the file is replaced.
struct history_file {
  json::array entries;
  bool damaged = false;
  std::optional<std::string> raw;
};

history_file read_history_file() {
  history_file file;
  const fs::path path = history_path();
  std::error_code ec;
  const bool exists = fs::exists(path, ec);
  if (ec) {
    // Whether there is a file cannot even be told: treat it as damaged and unreadable, so it is
    // left alone.
    file.damaged = true;
    return file;
  }
  if (!exists) return file;
  try {
    file.raw = common::read_file(path);
  } catch (const std::exception&) {
    file.damaged = true;
    return file;
  }
  // The parser rejects text that is not UTF-8 as well as text that is not JSON.
  std::optional<json::value> parsed = common::try_parse_json(*file.raw);
  if (!parsed || !parsed->is_array()) {
    file.damaged = true;
    return file;
  }
  file.entries = std::move(parsed->get_array());
  file.raw.reset();
  return file;
}

// Whole days from a stored local date to `now_us`, rounded down (negative for a future date).
int64_t whole_days_since(const json::object& entry, int64_t now_us) {
  const json::value* date = common::find_field(entry, "date");
  if (date == nullptr || !date->is_string()) throw unusable_entry{};
  // Dates are stored without zone; one with a zone does not parse and cannot be compared.
  std::optional<common::local_time> then = common::parse_iso_local(date->get_string());
  if (!then) throw unusable_entry{};
  const int64_t diff = now_us - common::local_to_epoch_us(*then);
  return diff / US_PER_DAY - (diff % US_PER_DAY < 0 ? 1 : 0);
}

// a - b, or nullopt when the difference lies beyond int64_t. Stored levels and the service's level
// may be any whole numbers; the difference of two far-apart ones cannot be reported.
std::optional<int64_t> difference(int64_t a, int64_t b) {
  constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
  constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
  if (b < 0 ? a > MAX + b : a < MIN + b) return std::nullopt;
  return a - b;
}

const json::object& as_entry(const json::value& v) {
  if (!v.is_object()) throw unusable_entry{};
  return v.get_object();
}

json::value compare(const json::array& history, const json::array& current_skin_ids,
                    std::string_view current_rank_name,
                    std::optional<int64_t> current_account_level, int64_t now_us) {
  const json::object& last = as_entry(history.back());

  const int64_t days_ago = std::max<int64_t>(whole_days_since(last, now_us), 0);

  std::set<std::string_view> known;
  if (const json::value* ids = common::find_field(last, "skin_ids")) {
    if (!ids->is_array()) throw unusable_entry{};
    for (const json::value& id : ids->get_array()) {
      if (id.is_string()) known.insert(std::string_view(id.get_string()));
    }
  }
  // A skin owned twice (two entitlements) is still one new skin.
  std::set<std::string_view> fresh;
  for (const json::value& id : current_skin_ids) {
    if (!id.is_string()) continue;
    const std::string_view text = id.get_string();
    if (!known.contains(text)) fresh.insert(text);
  }

  json::object comparison;
  comparison["days_ago"] = days_ago;
  comparison["new_skins"] = static_cast<int64_t>(fresh.size());
  const json::value* rank_before = common::find_field(last, "rank");
  comparison["rank_before"] = rank_before ? *rank_before : json::value(nullptr);
  comparison["rank_after"] = current_rank_name;

  if (current_account_level) {
    for (const json::value& v : history) {
      const json::object& entry = as_entry(v);
      const json::value* level = common::find_field(entry, "account_level");
      if (level == nullptr) continue;
      if (!level->is_int64() && !level->is_uint64()) throw unusable_entry{};
      const std::optional<int64_t> then_level = common::to_int(*level);
      if (!then_level) throw unusable_entry{};
      const int64_t span_days = whole_days_since(entry, now_us);
      const std::optional<int64_t> gained = difference(*current_account_level, *then_level);
      if (span_days >= 3 && gained && *gained > 0) {
        comparison["level_gained"] = *gained;
        comparison["level_span_days"] = span_days;
        comparison["levels_per_week"] =
            common::round_to(static_cast<double>(*gained) / static_cast<double>(span_days) * 7, 1);
      }
      break;
    }
  }
  return comparison;
}

// Whose check an entry is, seen from the account that asks.
enum class owner { this_account, other_account, unclaimed, unreadable };

owner owner_of(const json::value& v, std::string_view puuid) {
  if (!v.is_object()) return owner::unreadable;
  const json::value* stamp = common::find_field(v.get_object(), "puuid");
  if (stamp == nullptr) return owner::unclaimed;
  if (!stamp->is_string()) return owner::unreadable;
  return stamp->get_string() == puuid ? owner::this_account : owner::other_account;
}

// `entry` with `puuid` after `account_level` (at the end when it has none), keys otherwise in
// their order; built anew, since removing or inserting members in place breaks the order.
json::object stamped(const json::object& entry, std::string_view puuid) {
  json::object out;
  out.reserve(entry.size() + 1);
  bool placed = false;
  for (const auto& member : entry) {
    out[member.key()] = member.value();
    if (member.key() == "account_level") {
      out["puuid"] = puuid;
      placed = true;
    }
  }
  if (!placed) out["puuid"] = puuid;
  return out;
}

}  // namespace

fs::path history_path() { return common::data_dir() / "history.json"; }

fs::path history_backup_path() { return common::data_dir() / "history.json.bak"; }

json::array _load_history() { return read_history_file().entries; }

bool _save_history(const json::array& history) {
  try {
    common::write_file_atomic(history_path(), common::to_json(history, {-1, false}));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

json::value compare_with_history(const json::array& history, const json::array& current_skin_ids,
                                 std::string_view current_rank_name,
                                 std::optional<int64_t> current_account_level, int64_t now_us) {
  if (history.empty()) return nullptr;
  try {
    return compare(history, current_skin_ids, current_rank_name, current_account_level, now_us);
  } catch (const unusable_entry&) {
    return nullptr;
  }
}

json::array account_entries(const json::array& history, std::string_view puuid,
                            const common::line_writer& warnings) {
  json::array own;
  for (std::size_t i = 0; i < history.size(); ++i) {
    switch (owner_of(history[i], puuid)) {
      case owner::this_account:
      case owner::unclaimed:
        own.push_back(history[i]);
        break;
      case owner::other_account:
        break;
      case owner::unreadable:
        if (warnings) {
          warnings("  Warnung: Eintrag " + std::to_string(i + 1) +
                   " der Check-Historie ist unlesbar und wird übersprungen.");
        }
        break;
    }
  }
  return own;
}

json::object history_entry(const json::array& current_skin_ids, std::string_view current_rank_name,
                           std::optional<int64_t> current_account_level, std::string_view puuid,
                           int64_t total_value_vp, int64_t now_us) {
  std::vector<std::string_view> ids;
  ids.reserve(current_skin_ids.size());
  for (const json::value& id : current_skin_ids) {
    if (id.is_string()) ids.push_back(std::string_view(id.get_string()));
  }
  // UTF-8 bytes compare in code point order.
  std::sort(ids.begin(), ids.end());
  json::array sorted;
  sorted.reserve(ids.size());
  for (std::string_view id : ids) sorted.emplace_back(id);

  json::object entry;
  entry["date"] = common::format_iso_local(common::to_local_us(now_us));
  entry["skin_ids"] = std::move(sorted);
  entry["rank"] = current_rank_name;
  entry["account_level"] =
      current_account_level ? json::value(*current_account_level) : json::value(nullptr);
  entry["puuid"] = puuid;
  entry["total_value_vp"] = total_value_vp;
  return entry;
}

json::value get_previous_check_comparison(const json::array& current_skin_ids,
                                          std::string_view current_rank_name,
                                          std::optional<int64_t> current_account_level,
                                          std::string_view puuid, int64_t total_value_vp) {
  const int64_t now = common::now_us();
  history_file file = read_history_file();
  json::value comparison =
      compare_with_history(account_entries(file.entries, puuid, common::print_line),
                           current_skin_ids, current_rank_name, current_account_level, now);

  // Entries from before the history knew accounts become this account's for good: left
  // unstamped, the next account to check would adopt them as well.
  json::array entries;
  entries.reserve(file.entries.size() + 1);
  for (json::value& v : file.entries) {
    if (owner_of(v, puuid) == owner::unclaimed) {
      entries.push_back(stamped(v.get_object(), puuid));
    } else {
      entries.push_back(std::move(v));
    }
  }
  entries.push_back(history_entry(current_skin_ids, current_rank_name, current_account_level, puuid,
                                  total_value_vp, now));

  // The limit holds per account: only this account's oldest checks make room.
  std::size_t own_count = 0;
  for (const json::value& v : entries) {
    if (owner_of(v, puuid) == owner::this_account) ++own_count;
  }
  std::size_t drop = own_count > HISTORY_MAX_ENTRIES ? own_count - HISTORY_MAX_ENTRIES : 0;
  json::array kept;
  kept.reserve(entries.size() - drop);
  for (json::value& v : entries) {
    if (drop > 0 && owner_of(v, puuid) == owner::this_account) {
      --drop;
      continue;
    }
    kept.push_back(std::move(v));
  }

  bool may_write = !file.damaged;
  if (file.damaged && file.raw) {
    // The damaged file may still hold checks a player can recover by hand: keep it first.
    try {
      common::write_file_atomic(history_backup_path(), *file.raw);
      may_write = true;
    } catch (const std::exception&) {
      may_write = false;
    }
  }
  if (may_write) _save_history(kept);
  return comparison;
}

json::array value_history(std::string_view puuid) {
  json::array points;
  const history_file file = read_history_file();
  for (const json::value& v : account_entries(file.entries, puuid)) {
    const json::object& entry = v.get_object();
    const json::value* date = common::find_field(entry, "date");
    const json::value* value = common::find_field(entry, "total_value_vp");
    if (date == nullptr || !date->is_string() || value == nullptr) continue;
    if (!value->is_int64() && !value->is_uint64()) continue;
    const std::optional<int64_t> vp = common::to_int(*value);
    if (!vp) continue;
    json::object point;
    point["date"] = date->get_string();
    point["total_value_vp"] = *vp;
    points.push_back(std::move(point));
  }
  return points;
}

std::optional<std::string> remove_account_from_history(std::string_view puuid) {
  const fs::path path = history_path();
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::string previous = common::read_file(path);
  std::optional<json::value> parsed = common::try_parse_json(previous);
  // A damaged file holds nothing this account could be told by; it stays for the player.
  if (!parsed || !parsed->is_array()) return std::nullopt;
  json::array kept;
  bool removed = false;
  for (json::value& v : parsed->get_array()) {
    if (owner_of(v, puuid) == owner::this_account) {
      removed = true;
    } else {
      kept.push_back(std::move(v));
    }
  }
  if (!removed) return std::nullopt;
  common::write_file_atomic(path, common::to_json(kept, {-1, false}));
  return previous;
}

}  // namespace export_inventory
