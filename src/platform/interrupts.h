// Interrupts of a run: SIGINT, SIGTERM and SIGHUP. While a split runs they are caught and only
// noted; the run looks at the note at safe points on its own thread and ends there as a stop
// does, and the process then ends by the same signal. A second one ends the process at once.
#pragma once

#include <string>

namespace tessaron {

class Interrupts {
 public:
  virtual ~Interrupts() = default;
  // From now on the three signals are noted instead of ending the process.
  virtual void catch_them() = 0;
  // The signal noted, 0 while none has come.
  virtual int noted() const = 0;
};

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

// For tests: the signal is whatever the test sets, when it likes.
class FakeInterrupts : public Interrupts {
 public:
  void catch_them() override { caught = true; }
  int noted() const override { return caught ? signal : 0; }
  bool caught = false;
  int signal = 0;
};

// The signal's name, as "SIGTERM"; "signal N" for one of no name here.
std::string signal_name(int sig);

}  // namespace tessaron
