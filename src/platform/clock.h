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

}  // namespace tessaron
