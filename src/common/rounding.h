#pragma once
// The one rounding helper: half to even on the exact double value.
// 12.5 -> 12, 13.5 -> 14; 0.35 -> 0.3 and 6.25 -> 6.2 to one decimal (0.35 is stored as
// 0.34999..., 6.25 is exact and ties to the even digit).

#include <cstdint>
#include <string>

namespace common {

// Nearest whole number, ties to even. Values beyond int64's range saturate; NaN gives 0.
int64_t round_int(double x);

// x rounded to `decimals` digits after the point (decimals >= 0), ties to even on the exact
// binary value, returned as the nearest double. Non-finite values are returned unchanged.
double round_to(double x, int decimals);

// 100 * part / whole as a fraction rounded to `decimals`; 0.0 when whole is 0.
double percent(double part, double whole, int decimals = 1);

// Truncation toward zero to a whole number (saturating like round_int).
int64_t trunc_int(double x);

// x rounded with round_to(x, 1) and written with exactly one digit after a decimal point,
// whatever the locale: 70 -> "70.0", 6.25 -> "6.2", 0.35 -> "0.3", -0.04 -> "0.0" (no minus
// zero). Non-finite values and magnitudes beyond 1e300 give "0.0".
std::string format_one_decimal(double x);

}  // namespace common
