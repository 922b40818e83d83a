// The file openers' state for a run: each opener's own trace level (open_file.h).
#pragma once

#include <cstdint>

namespace tessaron {

// Each opener keeps its own trace level, changed only by its "Set ktest" request.
struct OpenerState {
  std::int32_t ktest = 0;
};

}  // namespace tessaron
