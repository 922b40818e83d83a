// The system clock: the date (year in full, month, day) read first, then the time of day.
#pragma once

#include <cstdint>

#include "platform/date_time.h"

namespace tessaron {

class Clock {
 public:
  virtual ~Clock() = default;
  // Reads the date and then the time of day.
  virtual DateTime now() = 0;
  // Nanoseconds since some fixed moment, on a clock that moves steadily forward whatever the
  // time of day does (midnight, a change to or from summer time, the clock being set): what
  // waits are measured on.
  virtual std::int64_t steady_ns() = 0;
  // Gives up the processor for about ns nanoseconds (less when woken early).
  virtual void sleep_ns(std::int64_t ns) = 0;
};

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
  std::int64_t steady = 0;       // the steady clock's reading
  int steady_readings = 0;
  int sleeps = 0;
  std::int64_t longest_sleep = 0;
};

// Adds hundredths of a second to a date and time, carrying into seconds, minutes, hours and days.
void advance(DateTime& t, long long hund);

}  // namespace tessaron
