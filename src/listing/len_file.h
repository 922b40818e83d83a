// A file's length, read from its directory listing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/command_runner.h"

namespace tessaron {

struct Run;

// The file's size (0 or more), or -2 (the listing names another file), -5 (unreadable listing
// or size), -10 (the listing file cannot be opened).
std::int32_t len_file(Run& r, std::string_view file, CommandRunner& runner, std::int32_t ktest);

}  // namespace tessaron
