// The length-by-listing's state for a run: its listing unit (len_file.h).
#pragma once

#include <cstdint>

namespace tessaron {

struct LenFileState {
  std::int32_t lu = -1;  // the listing unit, taken at the first call
};

}  // namespace tessaron
