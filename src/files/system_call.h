// Shell commands: run in line through the command runner ("dos") or through the batch handshake
// with the outside batch runner ("dos+"), each recorded in the call log "sysCalls.log".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/command_runner.h"

namespace tessaron {

struct Run;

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
};

// Runs cmd as dosType says ("initialize[:shortdate]", "dos" or "dos+").
std::int32_t system_call(Run& r, std::string_view cmd, std::string_view dosType, CommandRunner& runner,
                         std::int32_t ktest);
// Waits until at least `seconds` have passed on the steady clock, sleeping meanwhile.
void wait_secs(Run& r, float seconds);
// open_file with the log file of the log-line writer opened before and closed after.
std::int32_t open_file_for_msg(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode,
                               std::int32_t kontrl);

}  // namespace tessaron
