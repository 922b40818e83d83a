// Unit numbers: each routine asks nextlu for a free one before it opens its file.
#pragma once

#include <cstdint>

namespace tessaron {

struct Run;

struct NextluState {
  std::int32_t next = 14;
};

// A free unit number from 14 to 50, each handed out at most once a run; past 50 the run ends.
std::int32_t nextlu(Run& r);

}  // namespace tessaron
