/*
 * Calendar arithmetic on clock readings to the hundredth of a second, and a clock for tests built
 * on it. FakeClock moves only when it is read with a step set or told to sleep, so nothing really
 * waits.
 */
#include "platform/clock.h"

#include <algorithm>

namespace tessaron {

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int month_days(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}
}  // namespace

// Works in hundredths since midnight and carries one day per turn, in either direction:
// 23:59:59.50 plus 100 gives 8640050, less 8640000 leaves 00:00:00.50 on the next day.
void advance(DateTime& t, long long hund) {
  long long total = ((t.hour * 60LL + t.minute) * 60 + t.second) * 100 + t.hund + hund;
  const long long per_day = 24LL * 3600 * 100;
  while (total >= per_day) {
    total -= per_day;
    if (++t.day > month_days(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  while (total < 0) {
    total += per_day;
    if (--t.day < 1) {
      if (--t.month < 1) {
        t.month = 12;
        --t.year;
      }
      // The month has already been stepped back, so this is the new month's last day: from 1 March
      // 2024 to 29 February.
      t.day = month_days(t.year, t.month);
    }
  }
  t.hund = static_cast<std::int32_t>(total % 100);
  t.second = static_cast<std::int32_t>(total / 100 % 60);
  t.minute = static_cast<std::int32_t>(total / 6000 % 60);
  t.hour = static_cast<std::int32_t>(total / 360000);
}

DateTime FakeClock::now() {
  ++readings;
  // The reading is copied before the step, so the first call returns the time as set.
  DateTime r = t;
  if (step_hund != 0) advance(t, step_hund);
  return r;
}

}  // namespace tessaron

namespace tessaron {

std::int64_t FakeClock::steady_ns() {
  ++steady_readings;
  return steady;
}

void FakeClock::sleep_ns(std::int64_t ns) {
  ++sleeps;
  longest_sleep = std::max(longest_sleep, ns);
  steady += ns;
  // Time of day takes whole hundredths only: 25,000,000 ns moves it by 2, while steady takes it
  // all.
  advance(t, ns / 10'000'000);
}

}  // namespace tessaron
