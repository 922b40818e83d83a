// Unit numbers: each routine asks nextlu for a free one before it opens its file.
#pragma once

#include <cstdint>

namespace tessaron {

struct Run;

// A free unit number from 14 to 50, each handed out at most once a run; past 50 the run ends.
// While that failure is being reported (the report itself may ask for a unit for the message
// file), the answer is -1: no unit.
std::int32_t nextlu(Run& r);

}  // namespace tessaron
