// The system clock: the date (year in full, month, day) read first, then the time of day.
#pragma once

#include <cstdint>

namespace tessaron {

struct DateTime {
  std::int32_t year = 1980, month = 1, day = 1;
  std::int32_t hour = 0, minute = 0, second = 0, hund = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Reads the date and then the time of day.
  virtual DateTime now() = 0;
};

// A clock for tests: it shows the time it was set to and moves on by `step_hund` hundredths of
// a second after every reading, so that busy waits on it come to an end.
class FakeClock : public Clock {
 public:
  DateTime now() override;
  DateTime t;
  std::int32_t step_hund = 0;
  int readings = 0;
};

// Adds hundredths of a second to a date and time, carrying into seconds, minutes, hours and days.
void advance(DateTime& t, long long hund);

}  // namespace tessaron
