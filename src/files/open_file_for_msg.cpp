#include "files/system_call.h"

#include "diagnostics/mesag_to_log.h"
#include "files/open_file.h"
#include "run.h"

namespace tessaron {

// open_file with the log-line writer's log file opened before it and its unit closed after it,
// so that the messages of a failed open find the log file ready. Returns open_file's error code.
std::int32_t open_file_for_msg(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode,
                               std::int32_t kontrl) {
  mesag_to_log(r, "open for msg", " ", kLogControl);
  const std::int32_t e = open_file(r, lu, filename, mode, kontrl);
  mesag_to_log(r, "close", " ", kLogControl);
  return e;
}

}  // namespace tessaron
