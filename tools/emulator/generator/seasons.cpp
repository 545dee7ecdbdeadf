/*
 * Expands a fixed table of act start dates into a flat list of seasons, answers which act covers a
 * given time, and writes the list as the content document. Only starts are tabulated; each episode
 * or act in the table ends where the next one begins, and the last ends at a separately set date.
 * Times are kept as ISO strings of equal width in UTC, so comparing them as text compares them in
 * time. build_seasons sets the active flags against the world's fixed clock, and active_act and
 * write_content rely on them.
 */
#include "emulator/generator/seasons.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdio>
#include <stdexcept>

#include "emulator/generator/prng.h"

namespace emulator::world_gen {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t days_from_civil(int64_t y, int m, int d) {
  // January and February count as months of the previous year, which puts the leap day at the end
  // of the counted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March. For 1 June the month term is (153 * 3 + 2) / 5 = 92, the
  // days of March, April and May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil: it shifts the origin to 1 March of year 0, then splits the days
// into 400-year eras of 146097 days, years and months.
void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February, and the year is raised by
  // one for them below.
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

struct date {
  int y, m, d;
};

// Acts must be listed in ascending order and not be empty: the first act's date is the episode's
// start, and each later date ends the act before it.
struct episode_plan {
  const char* name;
  std::vector<std::pair<const char*, date>> acts;
};

}  // namespace

int64_t utc_ms(int year, int month, int day, int hour, int minute) {
  return (days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60) * 1000;
}

std::string iso_utc(int64_t epoch_ms) {
  int64_t secs = epoch_ms / 1000;
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  // Division truncates toward zero, so times before 1970 need a day borrowed. For -1000 ms the
  // remainder -1 becomes 86399 on day -1, giving 1969-12-31T23:59:59Z.
  if (rem < 0) {
    rem += 86400;
    --days;
  }
  int64_t y;
  int m, d;
  civil_from_days(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(y), m,
                d, static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60),
                static_cast<int>(rem % 60));
  return buf;
}

// Returns 0 for Monday to 6 for Sunday. Adding 7 keeps the remainder from going negative: day -1
// gives (-1 + 7 + 3) % 7 = 2, a Wednesday.
int utc_weekday(int64_t epoch_ms) {
  int64_t days = epoch_ms / 86400000;
  if (epoch_ms % 86400000 < 0) --days;
  // 1970-01-01 was a Thursday (3 with Monday as 0).
  return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

std::vector<season_entry> build_seasons(uint64_t seed, bool small) {
  prng rng(seed, "seasons");
  std::vector<episode_plan> plan;
  if (small) {
    plan = {{"EPISODE 1", {{"ACT 1", {2024, 9, 10}}, {"ACT 2", {2024, 12, 3}}}},
            {"EPISODE 2", {{"ACT 1", {2025, 3, 4}}}}};
  } else {
    plan = {
        {"EPISODE 1",
         {{"ACT 1", {2020, 6, 2}}, {"ACT 2", {2020, 8, 4}}, {"ACT 3", {2020, 10, 13}}}},
        {"EPISODE 2",
         {{"ACT 1", {2021, 1, 12}}, {"ACT 2", {2021, 3, 2}}, {"ACT 3", {2021, 4, 27}}}},
        {"EPISODE 3",
         {{"ACT 1", {2021, 6, 22}}, {"ACT 2", {2021, 9, 8}}, {"ACT 3", {2021, 11, 2}}}},
        {"EPISODE 4",
         {{"ACT 1", {2022, 1, 11}}, {"ACT 2", {2022, 3, 1}}, {"ACT 3", {2022, 4, 26}}}},
        {"EPISODE 5",
         {{"ACT 1", {2022, 6, 22}}, {"ACT 2", {2022, 8, 23}}, {"ACT 3", {2022, 10, 18}}}},
        {"EPISODE 6",
         {{"ACT 1", {2023, 1, 10}}, {"ACT 2", {2023, 3, 7}}, {"ACT 3", {2023, 4, 25}}}},
        {"EPISODE 7",
         {{"ACT 1", {2023, 6, 27}}, {"ACT 2", {2023, 8, 29}}, {"ACT 3", {2023, 10, 31}}}},
        {"EPISODE 8", {{"ACT 1", {2024, 1, 9}}, {"ACT 2", {2024, 3, 5}}, {"ACT 3", {2024, 4, 30}}}},
        {"EPISODE 9",
         {{"ACT 1", {2024, 6, 25}}, {"ACT 2", {2024, 8, 27}}, {"ACT 3", {2024, 10, 22}}}},
        {"V25", {{"ACT I", {2025, 1, 8}}, {"ACT II", {2025, 3, 5}}, {"ACT III", {2025, 4, 29}}}}};
  }
  // The active act runs on past the world's "now"; its end is the next act's planned start.
  const int64_t end_of_last = small ? utc_ms(2025, 7, 1, 13) : utc_ms(2025, 6, 24, 13);

  std::vector<season_entry> out;
  // The beta ends on 29 May 2020 and the first act starts on 2 June, so act_at finds no act for
  // times in between.
  if (!small) {
    season_entry beta;
    beta.id = rng.uuid();
    beta.name = "Closed Beta";
    beta.type = "act";
    beta.start = iso_utc(utc_ms(2020, 4, 7, 13));
    beta.end = iso_utc(utc_ms(2020, 5, 29, 13));
    out.push_back(beta);
  }
  for (size_t e = 0; e < plan.size(); ++e) {
    const auto& ep = plan[e];
    const date first = ep.acts.front().second;
    const int64_t ep_end = e + 1 < plan.size() ? utc_ms(plan[e + 1].acts.front().second.y,
                                                        plan[e + 1].acts.front().second.m,
                                                        plan[e + 1].acts.front().second.d, 13)
                                               : end_of_last;
    season_entry episode;
    episode.id = rng.uuid();
    episode.name = ep.name;
    episode.type = "episode";
    episode.start = iso_utc(utc_ms(first.y, first.m, first.d, 13));
    episode.end = iso_utc(ep_end);
    episode.episode = static_cast<int>(e) + 1;
    out.push_back(episode);
    for (size_t a = 0; a < ep.acts.size(); ++a) {
      const date start = ep.acts[a].second;
      season_entry act;
      act.id = rng.uuid();
      act.name = ep.acts[a].first;
      act.type = "act";
      act.start = iso_utc(utc_ms(start.y, start.m, start.d, 13));
      // An act ends at the exact second the next begins. With the start inclusive and the end
      // exclusive in the tests below, that second belongs to the later act alone.
      act.end = a + 1 < ep.acts.size()
                    ? iso_utc(utc_ms(ep.acts[a + 1].second.y, ep.acts[a + 1].second.m,
                                     ep.acts[a + 1].second.d, 13))
                    : iso_utc(ep_end);
      act.episode = static_cast<int>(e) + 1;
      out.push_back(act);
    }
  }
  const std::string now = iso_utc(WORLD_NOW_MS);
  // An episode and its current act are both marked active, which is why active_act also checks the
  // type.
  for (auto& s : out) s.active = s.start <= now && now < s.end;
  return out;
}

// Returns an empty string when no act covers the time, so callers must allow for that.
std::string act_at(const std::vector<season_entry>& seasons, int64_t epoch_ms) {
  const std::string t = iso_utc(epoch_ms);
  for (const auto& s : seasons)
    if (s.type == "act" && s.start <= t && t < s.end) return s.id;
  return {};
}

// The reference points into `seasons`, so the vector must outlive it and must not be a temporary.
const season_entry& active_act(const std::vector<season_entry>& seasons) {
  for (const auto& s : seasons)
    if (s.type == "act" && s.active) return s;
  throw std::logic_error("the generated seasons have no active act");
}

// Entries keep the order of build_seasons, with each episode directly before its acts.
void write_content(const std::vector<season_entry>& seasons, const world_files& files) {
  boost::json::array list;
  for (const auto& s : seasons) {
    boost::json::object o;
    o["ID"] = s.id;
    o["Name"] = s.name;
    o["Type"] = s.type;
    o["StartTime"] = s.start;
    o["EndTime"] = s.end;
    o["IsActive"] = s.active;
    list.push_back(std::move(o));
  }
  boost::json::object doc;
  doc["DisabledIDs"] = boost::json::array();
  doc["Seasons"] = std::move(list);
  doc["Events"] = boost::json::array();
  files.write("shared/eu/content-service/v3/content.json", doc, false);
}

}  // namespace emulator::world_gen
