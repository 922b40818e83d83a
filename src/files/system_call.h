// Shell commands: run in line through the command runner ("dos") or through the batch handshake
// with the outside batch runner ("dos+"), each recorded in the call log "sysCalls.log".
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/command_runner.h"

namespace tessaron {

struct Run;

// Runs cmd as dosType says ("initialize[:shortdate]", "dos" or "dos+").
std::int32_t system_call(Run& r, std::string_view cmd, std::string_view dosType, CommandRunner& runner,
                         std::int32_t ktest);
// Waits until at least `seconds` have passed on the steady clock, sleeping meanwhile.
void wait_secs(Run& r, float seconds);
// open_file with the log file of the log-line writer opened before and closed after.
std::int32_t open_file_for_msg(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode,
                               std::int32_t kontrl);

}  // namespace tessaron
