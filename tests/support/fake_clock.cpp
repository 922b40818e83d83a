/*
 * Both a reading and a sleep move the time of day through advance, which counts in hundredths
 * since midnight and carries whole days into the calendar.
 */
#include "support/fake_clock.h"

#include <algorithm>

namespace tessaron {

void advance(DateTime& t, long long hund) {
  long long total = ((t.hour * 60LL + t.minute) * 60 + t.second) * 100 + t.hund + hund;
  const long long per_day = 24LL * 3600 * 100;
  while (total >= per_day) {
    total -= per_day;
    if (++t.day > days_in_month(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  // The month steps back before its length is looked up, so one hundredth before midnight on 1
  // March gives February's last day at 23:59:59.99.
  while (total < 0) {
    total += per_day;
    if (--t.day < 1) {
      if (--t.month < 1) {
        t.month = 12;
        --t.year;
      }
      t.day = days_in_month(t.year, t.month);
    }
  }
  t.hund = static_cast<std::int32_t>(total % 100);
  t.second = static_cast<std::int32_t>(total / 100 % 60);
  t.minute = static_cast<std::int32_t>(total / 6000 % 60);
  t.hour = static_cast<std::int32_t>(total / 360000);
}

DateTime FakeClock::now() {
  ++readings;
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
  // Only whole hundredths reach the time of day: 15,000,000 ns adds 1 here but counts in full in
  // steady.
  advance(t, ns / 10'000'000);
}

}  // namespace tessaron
