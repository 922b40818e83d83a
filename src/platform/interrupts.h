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

// The signal's name, as "SIGTERM"; "signal N" for one of no name here.
std::string signal_name(int sig);

}  // namespace tessaron
