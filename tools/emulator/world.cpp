/*
 * Reads what the emulator serves from a world directory. read_world_player loads the player from
 * world.json and fails early when it is unusable. safe_segments and join_below together turn a URL
 * path into a file path under the root, and must be used in that order, as join_below checks
 * nothing itself. json_file_cache keeps parsed documents, with the base already filled in, until
 * the file or the base changes.
 */
#include "emulator/world.h"

#include <stdexcept>

#include "common/json.h"
#include "common/paths.h"
#include "common/text.h"
#include "net/http_message.h"

namespace emulator {

world_player read_world_player(const std::filesystem::path& world) {
  std::filesystem::path file = world / "world.json";
  std::string text;
  try {
    text = common::read_file(file);
  } catch (const std::exception&) {
    throw std::runtime_error("world: cannot read " + common::path_to_utf8(file));
  }
  auto doc = common::try_parse_json(text);
  if (!doc || !doc->is_object())
    throw std::runtime_error("world: " + common::path_to_utf8(file) + " is not a JSON object");
  world_player p;
  p.puuid = common::get_string(*doc, "puuid");
  p.game_name = common::get_string(*doc, "game_name");
  p.game_tag = common::get_string(*doc, "game_tag");
  p.region = common::get_string(*doc, "region", "eu");
  p.access_token = common::get_string(*doc, "access_token");
  p.entitlement_token = common::get_string(*doc, "entitlement_token");
  p.client_version = common::get_string(*doc, "client_version");
  // Only these three are required, and the exception names the first empty one. The other members
  // may stay empty.
  for (const auto& [name, value] :
       {std::pair{"puuid", &p.puuid}, std::pair{"access_token", &p.access_token},
        std::pair{"entitlement_token", &p.entitlement_token}}) {
    if (value->empty())
      throw std::runtime_error(std::string("world: world.json lacks \"") + name + "\"");
  }
  return p;
}

std::optional<std::vector<std::string>> safe_segments(std::string_view url_path) {
  std::vector<std::string> out;
  for (const auto& raw : common::split(url_path, '/')) {
    // Decoding after the split keeps an encoded slash inside its segment, where the test below
    // finds it: "a%2Fb" becomes "a/b" and the whole path is refused. Empty segments from a
    // leading, doubled or trailing slash are refused as well.
    std::string seg = net::percent_decode(raw);
    if (seg.empty() || seg == "." || seg == ".." ||
        seg.find_first_of(std::string_view("/\\:\0", 4)) != std::string::npos) {
      return std::nullopt;
    }
    out.push_back(std::move(seg));
  }
  return out;
}

std::filesystem::path join_below(const std::filesystem::path& root,
                                 const std::vector<std::string>& segments) {
  std::filesystem::path p = root;
  // The segments are UTF-8; going through u8string keeps them intact on Windows as well.
  for (const auto& s : segments) {
    // An absolute path on the right of /= would replace the root, which is why segments from a URL
    // must have passed safe_segments.
    p /= std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
  }
  return p;
}

std::string replace_base(std::string text, std::string_view base) {
  static constexpr std::string_view PLACEHOLDER = "{{BASE}}";
  std::size_t pos = text.find(PLACEHOLDER);
  if (pos == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t from = 0;
  while (pos != std::string::npos) {
    out.append(text, from, pos - from);
    out.append(base);
    // The search goes on behind the placeholder in the source text, so a base that itself
    // contained {{BASE}} would not be expanded again.
    from = pos + PLACEHOLDER.size();
    pos = text.find(PLACEHOLDER, from);
  }
  out.append(text, from, std::string::npos);
  return out;
}

std::shared_ptr<const boost::json::value> json_file_cache::get(const std::filesystem::path& file,
                                                               std::string_view base) {
  std::error_code ec;
  // Time and size are taken before the content is read. If the file changes in between, the stored
  // stamp is the old one and the next call parses again.
  auto mtime = std::filesystem::last_write_time(file, ec);
  // Not called after an error, since a success here would clear ec and hide it.
  auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  bool cacheable = !ec;
  if (cacheable) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(file);
    if (it != entries_.end() && it->second.mtime == mtime && it->second.size == size &&
        it->second.base == base) {
      return it->second.doc;
    }
  }
  // Parsed outside the lock: two threads may parse the same file at once, and the later one's
  // result stays; both are the same document.
  auto parsed = common::try_parse_json(replace_base(common::read_file(file), base));
  std::shared_ptr<const boost::json::value> doc;
  if (parsed) doc = std::make_shared<const boost::json::value>(std::move(*parsed));
  // A file that does not parse is not remembered: the caller gets null and the next call tries
  // again. Replacing an entry leaves documents already handed out alive through their shared_ptr.
  if (cacheable && doc) {
    std::lock_guard lock(mutex_);
    entries_[file] = entry{mtime, size, std::string(base), doc};
  }
  return doc;
}

}  // namespace emulator
