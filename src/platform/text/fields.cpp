/*
 * Reads integers from column text and writes numbers into it; the writers form their text first,
 * then measure it against the width.
 */
#include "platform/text/fields.h"

#include <cstdio>

namespace tessaron {

std::optional<std::int32_t> read_int_field(std::string_view field) {
  long long v = 0;
  bool neg = false, seen_sign = false, seen_digit = false;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
      seen_sign = true;
      neg = c == '-';
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    seen_digit = true;
    v = v * 10 + (c - '0');
    // Checked at each digit, so v cannot overflow; 2147483648 passes here because a minus sign
    // makes it valid.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  // Without the minus sign 2147483648 is one too large.
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::string zero_field(long long value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0 || static_cast<int>(digits.size()) > width) return std::string(width, '*');
  return std::string(width - digits.size(), '0') + digits;
}

std::string right_field(long long value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

std::string real_field(double value, int width, int decimals) {
  char buf[64];
  // To snprintf the width is a minimum: 123.45 in 5 columns with 2 decimals gives 6 characters,
  // hence the check below.
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  std::string s(buf);
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return s;
}

std::string two(long long value) { return zero_field(value, 2); }

}  // namespace tessaron
