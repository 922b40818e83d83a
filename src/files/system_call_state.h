// The shell commands' state for a run: the call log, the batch handshake's file names, and
// whether the run made or wrote the call log (system_call.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/disk.h"

namespace tessaron {

struct SysCallState {
  std::int32_t log_lu = -1;  // -1 until the "initialize" request
  std::int32_t bat_lu = -1;
  std::string home = std::string(40, ' ');
  bool homeDirGvn = false;
  bool short_date = false;
  std::string bat_name = std::string(60, ' ');
  std::string log_name = std::string(60, ' ');
  std::string ready_name = std::string(60, ' ');
  std::string busy_name = std::string(60, ' ');
  bool made_log = false;   // the call log was not there before this run first wrote to it
  bool wrote_log = false;  // this run wrote a line into the call log
  std::string log_path;    // the host path of the call log this run opened last
  FileId log_id;           // which file that was, looked at once the run closed it
};

}  // namespace tessaron
