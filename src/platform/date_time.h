// The moments of local time the program reads: the clock's readings and the files' last-write
// times; and the calendar's one rule for the length of a month.
#pragma once

#include <cstdint>

namespace tessaron {

// A reading of the clock, to the hundredth of a second.
struct DateTime {
  std::int32_t year = 1980, month = 1, day = 1;
  std::int32_t hour = 0, minute = 0, second = 0, hund = 0;
};

// A file's last write: a moment of local time to the second, and which instant it is where the
// clock shows that local time twice.
struct FileStamp {
  std::int32_t year = 1980, month = 1, day = 1;
  std::int32_t hour = 0, minute = 0, second = 0;
  // Which of the instants the local time stands for: 0 the earlier (or only) one, 1 the later
  // of the two that a local time names when the clock is put back and shows it twice (as in
  // the hour at the end of daylight saving time). The local time alone cannot tell them apart.
  int fold = 0;
};

// Gregorian leap years: every fourth year, but not the hundredth unless it is the 400th.
constexpr bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The days of a month (1-12) of a year.
constexpr std::int32_t days_in_month(std::int32_t year, std::int32_t month) {
  constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace tessaron
