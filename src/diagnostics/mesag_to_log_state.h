// The log-line writer's state for a run: its log file, whether it is kept open, and whether the
// run made or opened it (mesag_to_log.h).
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct LogState {
  bool initialized = false;
  bool close_after = false;
  std::int32_t lu = -1;
  std::string name = std::string(40, ' ');
  bool open = false;
  std::int32_t ktest = 0;
  bool made_file = false;    // the log file was not there before this run first opened it
  bool opened_file = false;  // this run opened the log file, made or found
};

}  // namespace tessaron
