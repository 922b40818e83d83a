// Local time and instants in the process's time zone (TZ). A local time names one instant,
// two where the clock is put back and shows it twice, none where the clock skips it. Both ways
// go by the zone's offsets from UTC alone, never by its daylight-saving flag, so that they hold
// for any zone's rules.
#pragma once

#include <ctime>
#include <vector>

#include "platform/date_time.h"

namespace tessaron {

// The calendar fields of a local time as the C library takes them (daylight-saving flag unknown).
std::tm tm_of(const FileStamp& s);

// The instants whose local time is s (its fold aside), earliest first: none, one or two.
std::vector<std::time_t> instants_of(const FileStamp& s);

// The local time of an instant, with fold 1 when it is the later of two instants that show
// that local time.
FileStamp local_stamp(std::time_t t);

}  // namespace tessaron
