#pragma once
// Local time: epoch milliseconds -> the machine's local calendar, the date formats the records
// use, and the one settable clock for "now".

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace common {

struct local_time {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
  int weekday = 3;  // 0 = Monday .. 6 = Sunday
};

// The local calendar time of an instant given in epoch milliseconds / microseconds.
local_time to_local_ms(int64_t epoch_ms);
local_time to_local_us(int64_t epoch_us);

std::string format_date_de(const local_time& t);      // 07.03.2025
std::string format_date_key(const local_time& t);     // 2025-03-07
std::string format_datetime_de(const local_time& t);  // 07.03.2026, 09:05
// 2026-03-07T09:05:00.123456, the fraction left out when the microseconds are 0.
std::string format_iso_local(const local_time& t);

// Parses YYYY-MM-DDTHH:MM:SS with an optional fraction of 1 to 6 digits (a blank instead of T
// is accepted). Returns nullopt when the text has another form or an impossible date.
std::optional<local_time> parse_iso_local(std::string_view text);

// The epoch microseconds of a local calendar time (the weekday is ignored).
int64_t local_to_epoch_us(const local_time& t);

// "Now" in epoch microseconds / milliseconds: the system clock, unless a test has set it.
int64_t now_us();
int64_t now_ms();
// Sets the clock to a fixed instant (epoch microseconds); nullopt returns to the system clock.
void set_now_for_testing(std::optional<int64_t> epoch_us);

// The C library's broken-down local time of `secs` epoch seconds (local_time_posix.cpp /
// local_time_win32.cpp). False when the platform cannot represent the instant; `out` is then
// unspecified.
bool _local_tm(int64_t secs, std::tm& out);

}  // namespace common
