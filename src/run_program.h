// The frame of a whole run: makes the run object, runs the program's body on it, and is the one
// place where a stop ends up.
#pragma once

#include <functional>

#include "platform/platform.h"
#include "run.h"

namespace tessaron {

// Runs body on a fresh run object. A stop shows its text as one screen line; either way every
// file is closed (so what was written is on the disk) and the screen is flushed. The result is
// the exit status, 0 on every path.
int run_program(Platform& p, const std::function<void(Run&)>& body);

}  // namespace tessaron
