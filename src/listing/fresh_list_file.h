// A list file that the listing command is to write afresh.
#pragma once

#include <string_view>

#include "platform/dos/command_runner.h"

namespace tessaron {

struct Run;

// Removes the file of this name that an earlier run (or call) left, so that what is read after
// the listing command is this command's listing and never an old one that the command could not
// replace. Returns false when a file of the name is still there.
bool clear_list_file(Run& r, std::string_view name, CommandRunner& runner);

}  // namespace tessaron
