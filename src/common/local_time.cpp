/*
 * Converts between epoch counts, local calendar times and their text forms, and supplies the
 * current time. An instant is floor-divided into whole seconds and a non-negative fraction; the
 * seconds then go through _local_tm, or through UTC arithmetic when that fails. The formatters and
 * the parser work on calendar fields alone, so zone rules enter only through _local_tm and mktime.
 * One process-wide atomic overrides the system clock while a fixed instant is set.
 */
#include "common/local_time.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace common {

namespace {

// This value is reserved to mean that no instant is fixed, which lets a single atomic carry both
// the flag and the time.
constexpr int64_t NO_FIXED_CLOCK = INT64_MIN;
std::atomic<int64_t> fixed_now_us{NO_FIXED_CLOCK};

// Floor division, so instants before 1970 still split into whole seconds and a fraction.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The non-negative remainder belonging to floor_div (b > 0), computed without multiplying back.
int64_t floor_mod(int64_t a, int64_t b) {
  const int64_t r = a % b;
  // The % operator takes the sign of the dividend: -1 % 1000 is -1, which becomes 999 here.
  return r < 0 ? r + b : r;
}

std::string two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string four(int v) {
  char buf[16];
  // The width is a minimum, so a year beyond 9999 is written in full.
  std::snprintf(buf, sizeof buf, "%04d", v);
  return buf;
}

// Days since 1970-01-01 -> proleptic Gregorian year, month, day (Hinnant's civil_from_days).
void civil_from_days(int64_t z, int& year, int& month, int& day) {
  // Counting from 1 March of year 0 puts the leap day at the end of each counted year. Day 0 gives
  // z = 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March = 0; 153 is the length of the five months March to July.
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, hence the added
  // 1.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The local time of `secs` epoch seconds plus `microsecond` (0..999999).
local_time to_local(int64_t secs, int microsecond) {
  local_time t;
  t.microsecond = microsecond;
  std::tm tm{};
  if (_local_tm(secs, tm)) {
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.weekday = (tm.tm_wday + 6) % 7;  // tm counts from Sunday
    return t;
  }
  // The C library refuses the instant (Windows' refuses anything before 1970 or after 3000):
  // the calendar of UTC is the only honest answer left, rather than a zeroed, impossible date.
  const int64_t days = floor_div(secs, 86400);
  // Second -1 gives day -1 and 86399 seconds into it, which is 23:59:59 on 31 December 1969.
  const int64_t in_day = floor_mod(secs, 86400);
  civil_from_days(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(in_day / 3600);
  t.minute = static_cast<int>(in_day / 60 % 60);
  t.second = static_cast<int>(in_day % 60);
  t.weekday = static_cast<int>(floor_mod(days + 3, 7));  // 1970-01-01 was a Thursday
  return t;
}

}  // namespace

local_time to_local_us(int64_t epoch_us) {
  return to_local(floor_div(epoch_us, 1'000'000), static_cast<int>(floor_mod(epoch_us, 1'000'000)));
}

// Split before scaling: epoch_ms * 1000 would overflow for the absurd start times a document
// may carry.
local_time to_local_ms(int64_t epoch_ms) {
  return to_local(floor_div(epoch_ms, 1000), static_cast<int>(floor_mod(epoch_ms, 1000)) * 1000);
}

std::string format_date_de(const local_time& t) {
  return two(t.day) + "." + two(t.month) + "." + four(t.year);
}

std::string format_date_key(const local_time& t) {
  // With the year first and zero padding, keys of four-digit years sort as text in date order.
  return four(t.year) + "-" + two(t.month) + "-" + two(t.day);
}

std::string format_datetime_de(const local_time& t) {
  return format_date_de(t) + ", " + two(t.hour) + ":" + two(t.minute);
}

std::string format_iso_local(const local_time& t) {
  std::string out =
      format_date_key(t) + "T" + two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
  if (t.microsecond != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%06d", t.microsecond);
    out += buf;
  }
  return out;
}

std::optional<local_time> parse_iso_local(std::string_view s) {
  // Reads exactly n digits at pos, accepting no sign or blank, and leaves out untouched on
  // failure. Callers ask for at most six digits, so v cannot overflow.
  auto digits = [&](size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
  };
  local_time t;
  // The length is tested first, because the fixed positions after it are read without further
  // checks.
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != ' ') ||
      s[13] != ':' || s[16] != ':') {
    return std::nullopt;
  }
  if (!digits(0, 4, t.year) || !digits(5, 2, t.month) || !digits(8, 2, t.day) ||
      !digits(11, 2, t.hour) || !digits(14, 2, t.minute) || !digits(17, 2, t.second)) {
    return std::nullopt;
  }
  t.microsecond = 0;
  if (s.size() > 19) {
    if (s[19] != '.') return std::nullopt;
    size_t n = s.size() - 20;
    // A point with nothing after it gives n = 0 and is refused.
    if (n < 1 || n > 6) return std::nullopt;
    int frac = 0;
    if (!digits(20, n, frac)) return std::nullopt;
    // Scales the fraction to microseconds: ".5" reads as 5 and takes five more zeros to become
    // 500000.
    for (size_t i = n; i < 6; ++i) frac *= 10;
    t.microsecond = frac;
  }
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  // The month range has to be tested before the month indexes DAYS.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DAYS[t.month - 1] + (t.month == 2 && leap) || t.hour > 23 || t.minute > 59 ||
      t.second > 59) {
    return std::nullopt;
  }
  // The weekday follows from the date (Sakamoto's method; 0 = Sunday there).
  static constexpr int OFFS[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, so a leap day only affects the dates after
  // it. For 2026-03-07 the sum is 2026 + 506 - 20 + 5 + 2 + 7 = 2526, which leaves 6, Saturday,
  // and 5 when counted from Monday.
  int y = t.year - (t.month < 3);
  int sunday_based = (y + y / 4 - y / 100 + y / 400 + OFFS[t.month - 1] + t.day) % 7;
  t.weekday = (sunday_based + 6) % 7;
  return t;
}

int64_t local_to_epoch_us(const local_time& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // A negative value leaves it to mktime to find out whether summer time applies on that date; 0
  // or 1 would assert one or the other.
  tm.tm_isdst = -1;
  std::time_t secs = std::mktime(&tm);
  return static_cast<int64_t>(secs) * 1'000'000 + t.microsecond;
}

int64_t now_us() {
  int64_t fixed = fixed_now_us.load();
  if (fixed != NO_FIXED_CLOCK) return fixed;
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Floor division keeps a fixed clock before 1970 in step with the split in to_local_us.
int64_t now_ms() { return floor_div(now_us(), 1000); }

void set_now_for_testing(std::optional<int64_t> epoch_us) {
  fixed_now_us.store(epoch_us ? *epoch_us : NO_FIXED_CLOCK);
}

}  // namespace common
