// The error counter's state for a run: its limits, its counts and the caller's name it shows
// (nerrmsg.h).
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct NerrmsgState {
  std::int32_t nPrint = 50;
  std::int32_t nAbort = 100;
  bool abort_on = true;
  std::int32_t count = 0;
  std::int32_t stars = 0;
  std::int32_t hashes = 0;
  std::string appendix;  // " (name)", at most 20 characters; empty for no caller name
};

}  // namespace tessaron
