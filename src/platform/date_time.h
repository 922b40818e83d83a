// A moment of local time, the one time type of the program: the clock's readings and the
// files' last-write times alike; and the calendar's one rule for the length of a month.
#pragma once

#include <cstdint>

namespace tessaron {

struct DateTime {
  std::int32_t year = 1980, month = 1, day = 1;
  std::int32_t hour = 0, minute = 0, second = 0, hund = 0;
};

// A file's last write: a moment to the second (its hundredths stay 0).
using FileStamp = DateTime;

// Gregorian leap years: every fourth year, but not the hundredth unless it is the 400th.
constexpr bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The days of a month (1-12) of a year.
constexpr std::int32_t days_in_month(std::int32_t year, std::int32_t month) {
  constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace tessaron
