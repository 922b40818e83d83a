// The whole of one tessaron process on the platform it was given: the run and its exit status.
#pragma once

#include "platform/platform.h"

namespace tessaron {

// Runs the words of p.args (a split, or a word that only answers) and returns the process's exit
// status: the answer's own status, or what the marker file says of the split where asked to.
int run_process(Platform& p);

}  // namespace tessaron
