// A set clock for tests, and the arithmetic of hundredths of a second that moves it on.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/date_time.h"

namespace tessaron {

// A clock for tests: it shows the time it was set to and moves on by `step_hund` hundredths of
// a second after every reading. Its sleeps take no time: they move the steady clock and the
// time of day on by the time slept.
class FakeClock : public Clock {
 public:
  DateTime now() override;
  std::int64_t steady_ns() override;
  void sleep_ns(std::int64_t ns) override;
  DateTime t;
  std::int32_t step_hund = 0;
  int readings = 0;
  std::int64_t steady = 0;  // the steady clock's reading
  int steady_readings = 0;
  int sleeps = 0;
  std::int64_t longest_sleep = 0;
};

// Adds hundredths of a second to a date and time, carrying into seconds, minutes, hours and days.
void advance(DateTime& t, long long hund);

}  // namespace tessaron
