// The unit numbers' state for a run: the next number to hand out (nextlu.h).
#pragma once

#include <cstdint>

namespace tessaron {

struct NextluState {
  std::int32_t next = 14;
  bool failing = false;  // set while the failure is being reported, so that it is reported once
};

}  // namespace tessaron
