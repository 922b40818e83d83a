// The lines of the call log "sysCalls.log", recognised as the program's own: a call log that
// holds nothing else is a work file of this program, whoever made it, and the tidying of a run
// that wrote into it may remove it. A file of the user's of that name holds other lines and stays.
#pragma once

#include <string>
#include <string_view>

#include "platform/disk.h"

namespace tessaron {

// Whether line is a call-log line in one of its two forms, "At HH:MM:SS MM/DD/YY, TYPE:[COMMAND]"
// or "HH:MM:SS MM/DD, TYPE:[COMMAND]", TYPE being "dos" or "dos+".
bool is_call_log_line(std::string_view line);

// Whether the regular file of one name at the host path holds call-log lines and nothing else
// (an empty file counts); false when it cannot be read, or when it is a link. seen receives the
// file as it was looked at before the reading, and the reading took exactly its size: a look
// that gives the same again finds the file as it was read (remove_examined).
bool holds_only_call_log_lines(Disk& disk, const std::string& path, FileId& seen);

}  // namespace tessaron
