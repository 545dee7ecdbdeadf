#include "common/rounding.h"

#include <cfenv>
#include <charconv>
#include <cmath>

namespace common {

namespace {

// Converting a double outside int64's range is undefined; such figures saturate instead, and
// NaN (no figure at all) becomes 0.
int64_t saturate(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 9223372036854775807.0) return INT64_MAX;
  if (whole <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(whole);
}

}  // namespace

int64_t round_int(double x) {
  // nearbyint honours the default rounding mode, which is ties-to-even.
  return saturate(std::nearbyint(x));
}

double round_to(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  if (decimals <= 0) return std::nearbyint(x);
  // to_chars with a precision rounds the exact binary value correctly (ties to even), which is
  // what makes 0.35 (stored as 0.34999...) give 0.3 while 6.25 (exact) gives 6.2.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  double out = 0;
  std::from_chars(buf, res.ptr, out);
  return out;
}

double percent(double part, double whole, int decimals) {
  if (whole == 0) return 0.0;
  return round_to(100.0 * part / whole, decimals);
}

int64_t trunc_int(double x) { return saturate(std::trunc(x)); }

std::string format_one_decimal(double x) {
  const double r = round_to(x, 1);
  // After round_to the value is the double nearest to a one-decimal number, so printing it
  // fixed with one digit reproduces that number without a second rounding step.
  if (!std::isfinite(r) || std::fabs(r) > 1e300) return "0.0";
  char buf[320];
  const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 1);
  if (res.ec != std::errc()) return "0.0";
  std::string out(buf, res.ptr);
  if (out == "-0.0") out = "0.0";
  return out;
}

}  // namespace common
