#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "common/json.h"
#include "common/text.h"
#include "emulator/emulator.h"
#include "emulator/fault_table.h"

namespace emulator {

namespace {

// The whole text must be used up: "12x" parses as 12 but stops before the x, so it throws. Empty
// text and values too large for int fail through ec, and a minus sign, which from_chars accepts,
// is caught by the value < 0 test.
int parse_number(std::string_view text, std::string_view what) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
    throw std::invalid_argument("fault: " + std::string(what) + " is not a whole number: \"" +
                                std::string(text) + "\"");
  }
  return value;
}

// The range check comes first, so 99 and 600 throw while 100 and 599 pass.
fault_action status_action(int status) {
  if (status < 100 || status > 599) {
    throw std::invalid_argument("fault: status out of range: " + std::to_string(status));
  }
  if (status == 200) return {};  // 200 in a sequence means the normal answer
  return {fault_kind::status, status};
}

// Words are tried before numbers, so a misspelt word or the empty step in "503,,200" reaches
// parse_number and throws there. Matching is case-sensitive.
fault_action parse_step(std::string_view step) {
  if (step == "drop") return {fault_kind::drop, 0};
  if (step == "not-json" || step == "not_json") return {fault_kind::not_json, 0};
  if (step == "wrong-shape" || step == "wrong_shape") return {fault_kind::wrong_shape, 0};
  if (step == "ok" || step == "pass") return {};
  return status_action(parse_number(step, "sequence step"));
}

// Changes ASCII letters only and does not depend on the locale, which is enough for HTTP method
// names.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

}  // namespace

bool glob_match(std::string_view glob, std::string_view text) {
  // Iterative matcher with one backtrack point: a later "*" supersedes an earlier one, so this
  // stays linear-ish and cannot blow up on patterns with many stars.
  std::size_t g = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (g < glob.size() && (glob[g] == '?' || glob[g] == text[t])) {
      ++g;
      ++t;
    } else if (g < glob.size() && glob[g] == '*') {
      // The star first takes no characters. Its position and the current text position are kept so
      // that a later mismatch can come back here.
      star = g++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // Lets the last star take one more character and retries the rest of the glob. For "/a*c" on
      // "/abbc", the star takes nothing, then "b", then "bb", after which "c" matches.
      g = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

// Both methods are upper-cased here as well, so a fault filled in by hand with "get" still
// matches. The path is compared with its case intact.
bool fault::matches(std::string_view request_method, std::string_view request_path) const {
  if (method != "*" && upper(method) != upper(request_method)) return false;
  return glob_match(path, request_path);
}

fault fault::parse(std::string_view text) {
  std::vector<std::string> words;
  for (const auto& w : common::split(common::trim(text), ' ')) {
    if (!w.empty()) words.push_back(w);
  }
  if (words.size() < 3) {
    throw std::invalid_argument("fault: expected \"METHOD PATH SWITCH...\", got \"" +
                                std::string(text) + "\"");
  }
  fault f;
  f.method = words[0] == "*" ? "*" : upper(words[0]);
  f.path = words[1];
  if (f.path.empty() || (f.path[0] != '/' && f.path[0] != '*')) {
    throw std::invalid_argument("fault: the path must begin with \"/\" or \"*\": \"" + f.path +
                                "\"");
  }
  bool has_action = false;
  for (std::size_t i = 2; i < words.size(); ++i) {
    std::string_view w = words[i];
    auto eq = w.find('=');
    std::string_view key = w.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : w.substr(eq + 1);
    if (eq != std::string_view::npos && value.empty()) {
      throw std::invalid_argument("fault: empty value for " + std::string(key));
    }
    if (key == "status" && !value.empty()) {
      f.then = status_action(parse_number(value, "status"));
      has_action = true;
    } else if (key == "sequence" && !value.empty()) {
      for (const auto& step : common::split(value, ',')) f.steps.push_back(parse_step(step));
      has_action = true;
    } else if (key == "drop" && value.empty()) {
      f.then = {fault_kind::drop, 0};
      has_action = true;
    } else if ((key == "not-json" || key == "not_json") && value.empty()) {
      f.then = {fault_kind::not_json, 0};
      has_action = true;
    } else if ((key == "wrong-shape" || key == "wrong_shape") && value.empty()) {
      f.then = {fault_kind::wrong_shape, 0};
      has_action = true;
    } else if (key == "redirect" && !value.empty()) {
      f.then = {fault_kind::redirect, 302, std::string(value)};
      has_action = true;
    } else if (key == "retry-after" && !value.empty()) {
      f.retry_after_s = parse_number(value, "retry-after");
    } else if (key == "delay" && !value.empty()) {
      f.delay = std::chrono::milliseconds(parse_number(value, "delay"));
      has_action = true;
    } else {
      throw std::invalid_argument("fault: unknown switch \"" + std::string(w) + "\"");
    }
  }
  if (!has_action) {
    throw std::invalid_argument(
        "fault: \"" + std::string(text) +
        "\" names no status, sequence, drop, not-json, wrong-shape, redirect or delay");
  }
  return f;
}

void fault_table::set(const fault& given) {
  // Works on a copy with the method upper-cased, so that "get /a" and "GET /a" count as the same
  // switch in the search below.
  fault f = given;
  if (f.method != "*") f.method = upper(f.method);
  std::lock_guard lock(mutex_);
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const entry& e) {
    return e.f.method == f.method && e.f.path == f.path;
  });
  // Erasing and appending, rather than overwriting in place, makes the replacement the newest
  // entry, and decide() gives the newest priority.
  if (same != entries_.end()) entries_.erase(same);
  entries_.push_back({f, 0});
}

void fault_table::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// The lookup, the count and the answer happen under one lock, so two simultaneous requests cannot
// receive the same step of a sequence.
fault_decision fault_table::decide(std::string_view method, std::string_view path) {
  std::lock_guard lock(mutex_);
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (!it->f.matches(method, path)) continue;
    // n is the count before this request. With steps 503,503 the requests n=0 and n=1 take the
    // steps, and from n=2 on `then` applies. Older entries that also match are not counted.
    std::size_t n = it->count++;
    fault_decision d;
    d.action = n < it->f.steps.size() ? it->f.steps[n] : it->f.then;
    // Covers switches built in code, which do not pass through status_action and may still carry a
    // plain 200.
    if (d.action.kind == fault_kind::status && d.action.status == 200) d.action = {};
    // The retry time and delay go with every request the switch decides, including those whose
    // step is the normal answer.
    d.retry_after_s = it->f.retry_after_s;
    d.delay = it->f.delay;
    return d;
  }
  return {};
}

std::vector<fault> faults_from_json(const boost::json::value& doc) {
  const boost::json::array* list = doc.if_array();
  if (!list) {
    if (const auto* member = common::find_field(doc, "faults")) list = member->if_array();
  }
  if (!list) throw std::invalid_argument("faults.json: expected an array of fault switches");
  std::vector<fault> out;
  for (const auto& item : *list) {
    if (!item.is_object()) throw std::invalid_argument("faults.json: a switch is not an object");
    fault f;
    std::string method = common::get_string(item, "method", "*");
    f.method = method == "*" ? "*" : upper(method);
    f.path = common::get_string(item, "path");
    if (f.path.empty()) throw std::invalid_argument("faults.json: a switch has no \"path\"");
    bool has_action = false;
    if (const auto* st = common::find_field(item, "status")) {
      auto n = common::to_int(*st);
      if (!n) throw std::invalid_argument("faults.json: \"status\" is not a number");
      f.then = status_action(static_cast<int>(*n));
      has_action = true;
    }
    if (const auto* seq = common::find_field(item, "sequence")) {
      if (!seq->is_array())
        throw std::invalid_argument("faults.json: \"sequence\" is not an array");
      for (const auto& step : seq->as_array()) {
        if (auto n = common::to_int(step)) {
          f.steps.push_back(status_action(static_cast<int>(*n)));
        } else if (step.is_string()) {
          f.steps.push_back(parse_step(step.as_string()));
        } else {
          throw std::invalid_argument(
              "faults.json: a sequence step is neither a status nor a word");
        }
      }
      has_action = true;
    }
    if (common::get_bool(item, "drop")) {
      f.then = {fault_kind::drop, 0};
      has_action = true;
    }
    if (common::get_bool(item, "not_json")) {
      f.then = {fault_kind::not_json, 0};
      has_action = true;
    }
    if (common::get_bool(item, "wrong_shape")) {
      f.then = {fault_kind::wrong_shape, 0};
      has_action = true;
    }
    if (const auto* to = common::find_field(item, "redirect")) {
      if (!to->is_string() || to->as_string().empty())
        throw std::invalid_argument("faults.json: \"redirect\" is not an address");
      f.then = {fault_kind::redirect, 302, std::string(to->as_string())};
      has_action = true;
    }
    if (const auto* ra = common::find_field(item, "retry_after")) {
      auto n = common::to_int(*ra);
      if (!n || *n < 0) throw std::invalid_argument("faults.json: bad \"retry_after\"");
      f.retry_after_s = static_cast<int>(*n);
    }
    if (const auto* d = common::find_field(item, "delay_ms")) {
      auto n = common::to_int(*d);
      if (!n || *n < 0) throw std::invalid_argument("faults.json: bad \"delay_ms\"");
      f.delay = std::chrono::milliseconds(*n);
      has_action = true;
    }
    if (!has_action) {
      throw std::invalid_argument("faults.json: the switch for \"" + f.path + "\" does nothing");
    }
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace emulator
