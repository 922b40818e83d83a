// The frame of a whole run: makes the run object, runs the program's body on it, and is the one
// place where a stop ends up.
#pragma once

#include <functional>

#include "diagnostics/failure_line_state.h"
#include "platform/platform.h"
#include "run.h"

namespace tessaron {

// Runs body on a fresh run object. A stop shows its text as one screen line; either way every
// file is closed (so what was written is on the disk) and the screen is flushed. The result is
// the exit status, 0 on every path. failure, when given, receives what the run noted of what it
// did not do (a stop among it), for the line on standard error (failure_line.h).
int run_program(Platform& p, const std::function<void(Run&)>& body, FailureState* failure = nullptr);

}  // namespace tessaron
