// The process's own interrupts: SIGINT, SIGTERM and SIGHUP caught by a handler of the process.
#pragma once

#include "platform/interrupts.h"

namespace tessaron {

// The process's own: the handler notes the first signal in a flag of the process (a handler
// can reach nothing else) and does no other work; on a second signal it gives the signal its
// default action back and raises it again, so that it ends the process where it stands.
class RealInterrupts : public Interrupts {
 public:
  void catch_them() override;
  int noted() const override;
  // Ends the process by the signal noted, if one was, as if it had not been caught: the shell,
  // make, xargs and parallel see a process ended by it. Returns when none was.
  void end_process_if_noted();
  // For a process just forked from one that passes interrupts on to it: what the parent noted
  // is the parent's to pass on, so the child starts with nothing noted.
  static void forget_noted();
};

}  // namespace tessaron
