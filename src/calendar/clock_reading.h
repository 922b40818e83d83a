// Reading the clock: unconverted with a check of day changes, or as local civil time.
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct Run;

// The clock's date and time; a new day that still reads hour 23 is diagnosed in "time_err".
float system_time(Run& r, std::int32_t& day, std::int32_t& mon, std::int32_t& yr, std::int32_t& hr, std::int32_t& min,
                  std::int32_t& sec, std::int32_t& hund);
// The clock converted to local civil time, with the zone name written into zone.
float system_time_local(Run& r, std::int32_t& day, std::int32_t& mon, std::int32_t& yr, std::int32_t& hr,
                        std::int32_t& min, std::int32_t& sec, std::int32_t& hund, std::string& zone,
                        std::int32_t ktest);

}  // namespace tessaron
