// Local time from GMT or from the machine's clock, by position or by the time-zone file
// "c:\TimeZone.PC".
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct Run;

// Converts the date and time in place to local civil time and writes the zone name into zone.
// Returns -1 when the input was refused, else 0.
std::int32_t local_time(Run& r, float& lat, float& lon, std::int32_t& day, std::int32_t& mon, std::int32_t& yr,
                        std::int32_t& hr, std::int32_t& min, std::string& zone);

}  // namespace tessaron
