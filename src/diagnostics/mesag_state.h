// The message router's state for a run: its output unit, the message file's unit, its trace
// level and the buffer of a line still being gathered (mesag.h).
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct MesagState {
  bool first_call = true;
  std::int32_t lu = -1;  // the output unit; -1 for none
  bool output_set = false;
  std::int32_t msg_lu = -1;  // the unit of "_error.msg", taken when first needed
  std::int32_t ktest = 0;
  std::string buffer = std::string(140, ' ');
  std::int32_t next = 1;      // buffer position of the next text
  bool write_failed = false;  // a write to the output unit has failed (shown once)
};

}  // namespace tessaron
