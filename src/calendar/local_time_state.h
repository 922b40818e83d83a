// Local time's state for a run: the values read from the time-zone file and the shifts in use
// (local_time.h).
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct LocalTimeState {
  bool trace = false;
  bool file_read = false;
  std::string pc_zone = std::string(5, ' ');
  char zone_letter = 'P';
  std::int32_t file_hr_shift = 0, file_min_shift = 0;
  std::int32_t hr_shift = 0, min_shift = 0;
};

}  // namespace tessaron
