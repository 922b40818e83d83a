// The United States daylight-saving rules (up to 2006, and from 2007).
#pragma once

#include <cstdint>

namespace tessaron {

struct Run;

// Whether a date and an hour of local standard time lie within daylight saving time.
bool daylight_time(Run& r, std::int32_t day, std::int32_t mon, std::int32_t yr, std::int32_t hr);

}  // namespace tessaron
