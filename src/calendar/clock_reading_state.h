// The clock reading's state for a run: the previous reading, for a check of day changes, and
// the unit of its diagnostics file (clock_reading.h).
#pragma once

#include <cstdint>

namespace tessaron {

struct ClockState {
  bool first = true;
  std::int32_t day = 0, mon = 0, yr = 0, hr = 0, min = 0, sec = 0, hund = 0;  // the previous reading
  std::int32_t err_lu = -1;                                                   // unit of "time_err", once taken
};

}  // namespace tessaron
