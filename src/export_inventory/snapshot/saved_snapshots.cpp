#include "export_inventory/snapshot/saved_snapshots.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>

#include "common/errors.h"
#include "common/json.h"
#include "common/json_writer.h"
#include "common/local_time.h"
#include "common/paths.h"

namespace export_inventory {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t PUUID_MAX = 64;
constexpr std::string_view SNAPSHOT_KEY = "snapshot";
constexpr std::string_view SUFFIX = ".json";

// The header's members, in the order they are written and listed.
constexpr std::string_view TEXT_FIELDS[] = {"puuid", "riot_id", "region", "exported_at"};
constexpr std::string_view NUMBER_FIELDS[] = {"saved_at", "total_value_vp"};

bool is_text_field(std::string_view key) {
  return std::find(std::begin(TEXT_FIELDS), std::end(TEXT_FIELDS), key) != std::end(TEXT_FIELDS);
}
bool is_number_field(std::string_view key) {
  return std::find(std::begin(NUMBER_FIELDS), std::end(NUMBER_FIELDS), key) !=
         std::end(NUMBER_FIELDS);
}

// Streams the top level of a saved file and stops where the snapshot begins, so a listing never
// parses (or even reads) the several megabytes of embedded images behind the header.
class header_handler {
 public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  json::object fields;
  std::optional<int64_t> format;
  bool reached_snapshot = false;
  bool malformed = false;

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }

  bool on_object_begin(json::error_code& ec) {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (depth_ == 1 && key_ == SNAPSHOT_KEY) {
      reached_snapshot = true;
      return stop(ec);
    }
    return nested(ec);
  }
  bool on_object_end(std::size_t, json::error_code&) {
    --depth_;
    return true;
  }
  bool on_array_begin(json::error_code& ec) {
    if (depth_ == 0) return fail(ec);
    return nested(ec);
  }
  bool on_array_end(std::size_t, json::error_code&) {
    --depth_;
    return true;
  }
  bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
    if (depth_ == 1) partial_key_.append(s.data(), s.size());
    return true;
  }
  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    if (depth_ == 1) {
      partial_key_.append(s.data(), s.size());
      key_ = std::move(partial_key_);
      partial_key_.clear();
    }
    return true;
  }
  bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
    if (depth_ == 1) partial_text_.append(s.data(), s.size());
    return true;
  }
  bool on_string(json::string_view s, std::size_t, json::error_code& ec) {
    if (depth_ != 1) return true;
    partial_text_.append(s.data(), s.size());
    std::string text = std::move(partial_text_);
    partial_text_.clear();
    if (is_text_field(key_)) {
      fields[key_] = text;
      return true;
    }
    return is_known(key_) ? fail(ec) : true;
  }
  bool on_number_part(json::string_view, json::error_code&) { return true; }
  bool on_int64(int64_t i, json::string_view, json::error_code& ec) { return on_whole(i, ec); }
  bool on_uint64(uint64_t u, json::string_view, json::error_code& ec) {
    if (depth_ == 1 && is_known(key_)) return fail(ec);  // beyond every figure of ours
    (void)u;
    return true;
  }
  bool on_double(double, json::string_view, json::error_code& ec) { return scalar(ec); }
  bool on_bool(bool, json::error_code& ec) { return scalar(ec); }
  bool on_null(json::error_code& ec) { return scalar(ec); }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  int depth_ = 0;
  std::string key_;
  std::string partial_key_;
  std::string partial_text_;

  static bool is_known(std::string_view key) {
    return key == "format" || key == SNAPSHOT_KEY || is_text_field(key) || is_number_field(key);
  }
  bool stop(json::error_code& ec) {
    ec = json::error::extra_data;
    return false;
  }
  bool fail(json::error_code& ec) {
    malformed = true;
    return stop(ec);
  }
  // A value of a kind the header never holds at a known key; anything at a later format's own
  // keys is passed over.
  bool scalar(json::error_code& ec) {
    if (depth_ == 0) return fail(ec);
    return depth_ == 1 && is_known(key_) ? fail(ec) : true;
  }
  bool nested(json::error_code& ec) {
    if (depth_ == 1 && is_known(key_)) return fail(ec);
    ++depth_;
    return true;
  }
  bool on_whole(int64_t i, json::error_code& ec) {
    if (depth_ == 0) return fail(ec);
    if (depth_ != 1) return true;
    if (key_ == "format") {
      format = i;
      return true;
    }
    if (is_number_field(key_)) {
      fields[key_] = i;
      return true;
    }
    return is_known(key_) ? fail(ec) : true;
  }
};

// The header in its listed order, or nullopt when a member is missing or the format is not ours.
std::optional<json::object> finished_header(const header_handler& h) {
  if (h.malformed || !h.reached_snapshot || h.format != SAVED_SNAPSHOT_FORMAT) return std::nullopt;
  json::object out;
  for (std::string_view key : TEXT_FIELDS) {
    const json::value* v = h.fields.if_contains(key);
    if (v == nullptr) return std::nullopt;
    out[key] = *v;
  }
  for (std::string_view key : NUMBER_FIELDS) {
    const json::value* v = h.fields.if_contains(key);
    if (v == nullptr) return std::nullopt;
    out[key] = *v;
  }
  if (!is_safe_puuid(out.at("puuid").get_string())) return std::nullopt;
  // Reordered to the list's form: puuid, riot_id, region, exported_at, saved_at, total_value_vp.
  return out;
}

// Feeds `read(buffer) -> bytes` into the header parser until the snapshot begins.
template <class Reader>
std::optional<json::object> header_from(Reader&& read) {
  json::basic_parser<header_handler> parser{json::parse_options{}};
  char buffer[16 * 1024];
  for (;;) {
    const std::size_t n = read(buffer, sizeof buffer);
    json::error_code ec;
    std::size_t offset = 0;
    // write_some may stop before the end of the chunk only on an error or the stop above.
    while (offset < n || n == 0) {
      offset += parser.write_some(true, buffer + offset, n - offset, ec);
      if (ec) return finished_header(parser.handler());
      if (n == 0) return std::nullopt;  // the file ended before the snapshot
    }
  }
}

std::string file_name_of(std::string_view puuid) { return std::string(puuid) + ".json"; }

}  // namespace

fs::path saved_snapshots_dir() { return common::data_dir() / "accounts"; }

bool is_safe_puuid(std::string_view puuid) {
  if (puuid.empty() || puuid.size() > PUUID_MAX) return false;
  return std::all_of(puuid.begin(), puuid.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
  });
}

std::optional<fs::path> saved_snapshot_path(std::string_view puuid) {
  if (!is_safe_puuid(puuid)) return std::nullopt;
  return saved_snapshots_dir() / file_name_of(puuid);
}

bool save_snapshot(const json::object& snapshot, const common::line_writer& warnings) {
  const std::string puuid = common::get_string(snapshot, "puuid");
  const std::optional<fs::path> path = saved_snapshot_path(puuid);
  if (!path) {
    warnings("  Warnung: Der Spind wurde nicht gespeichert (unerwartete Konto-Kennung).");
    return false;
  }
  try {
    json::object header;
    header["format"] = SAVED_SNAPSHOT_FORMAT;
    header["puuid"] = puuid;
    header["riot_id"] = common::get_string(snapshot, "riot_id");
    header["region"] = common::get_string(snapshot, "region");
    header["exported_at"] = common::get_string(snapshot, "exported_at");
    header["saved_at"] = common::now_ms();
    header["total_value_vp"] = common::get_int(snapshot, "total_value_vp");
    // The header is written by itself and the snapshot behind it, so the several megabytes of
    // the snapshot are serialised once and never copied into a wrapping record.
    std::string text = common::to_json(header, {-1, false});
    text.pop_back();
    text += ", \"snapshot\": ";
    common::write_json(text, snapshot, {-1, false});
    text += '}';
    common::write_file_atomic(*path, text);
    return true;
  } catch (const std::exception& e) {
    warnings(std::string("  Warnung: Der Spind konnte nicht gespeichert werden (") + e.what() +
             ").");
    return false;
  }
}

std::optional<json::object> parse_saved_header(std::string_view bytes) {
  std::size_t at = 0;
  return header_from([&](char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, n, buffer);
    at += n;
    return n;
  });
}

std::optional<json::object> read_saved_header(const fs::path& file) {
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return header_from([&](char* buffer, std::size_t size) {
      in.read(buffer, static_cast<std::streamsize>(size));
      return static_cast<std::size_t>(in.gcount());
    });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

json::array list_saved_accounts(const common::line_writer& warnings) {
  json::array accounts;
  try {
    std::error_code ec;
    fs::directory_iterator it(saved_snapshots_dir(), ec);
    if (ec) return accounts;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& file = it->path();
      const std::string name = common::path_to_utf8(file.filename());
      if (name.size() <= SUFFIX.size() || !name.ends_with(SUFFIX)) continue;
      const std::string_view stem(name.data(), name.size() - SUFFIX.size());
      if (!is_safe_puuid(stem) || !it->is_regular_file(ec)) continue;
      std::optional<json::object> header = read_saved_header(file);
      if (!header || header->at("puuid").get_string() != stem) {
        warnings("  Warnung: Gespeicherter Spind " + name +
                 " ist beschädigt und wird übersprungen.");
        continue;
      }
      accounts.push_back(std::move(*header));
    }
  } catch (const std::exception&) {
    // A folder that cannot be read further lists the accounts read so far.
  }
  // Newest first; the puuid settles equal times, so the order never depends on the folder's.
  std::sort(accounts.begin(), accounts.end(), [](const json::value& a, const json::value& b) {
    const int64_t ta = a.at("saved_at").as_int64();
    const int64_t tb = b.at("saved_at").as_int64();
    if (ta != tb) return ta > tb;
    return a.at("puuid").get_string() < b.at("puuid").get_string();
  });
  return accounts;
}

std::optional<json::object> parse_saved_snapshot(std::string_view bytes, std::string_view puuid) {
  std::optional<json::value> parsed = common::try_parse_json(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  json::object& file = parsed->get_object();
  const json::value* format = file.if_contains("format");
  if (format == nullptr || !format->is_int64() || format->get_int64() != SAVED_SNAPSHOT_FORMAT) {
    return std::nullopt;
  }
  const json::value* owner = file.if_contains("puuid");
  if (owner == nullptr || !owner->is_string() || owner->get_string() != puuid) return std::nullopt;
  json::value* snapshot = file.if_contains(SNAPSHOT_KEY);
  if (snapshot == nullptr || !snapshot->is_object()) return std::nullopt;
  const json::value* inner = snapshot->get_object().if_contains("puuid");
  if (inner == nullptr || !inner->is_string() || inner->get_string() != puuid) return std::nullopt;
  return std::move(snapshot->get_object());
}

std::optional<json::object> find_saved_account(std::string_view puuid,
                                               const common::line_writer& warnings) {
  for (json::value& account : list_saved_accounts(warnings)) {
    if (account.at("puuid").get_string() == puuid) return std::move(account.get_object());
  }
  return std::nullopt;
}

json::object load_saved_snapshot(std::string_view puuid, const common::line_writer& warnings) {
  const std::optional<json::object> known = find_saved_account(puuid, warnings);
  if (!known) throw common::UserError("Für dieses Konto ist kein Spind gespeichert.");
  const std::optional<fs::path> path = saved_snapshot_path(known->at("puuid").get_string());
  std::optional<json::object> snapshot;
  try {
    if (path) snapshot = parse_saved_snapshot(common::read_file(*path), puuid);
  } catch (const std::exception&) {
    snapshot.reset();
  }
  if (!snapshot) throw common::UserError("Der gespeicherte Spind dieses Kontos ist beschädigt.");
  return std::move(*snapshot);
}

bool remove_saved_snapshot(std::string_view puuid) {
  const std::optional<fs::path> path = saved_snapshot_path(puuid);
  if (!path) return false;
  return fs::remove(*path);
}

}  // namespace export_inventory
