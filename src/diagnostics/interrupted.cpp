#include "diagnostics/interrupted.h"

#include <string>

#include "diagnostics/end_run.h"
#include "diagnostics/failure_line.h"
#include "diagnostics/mesag.h"
#include "platform/interrupts.h"
#include "platform/stop.h"
#include "run.h"

namespace tessaron {

void stop_if_interrupted(Run& r) {
  const int sig = r.os.interrupts ? r.os.interrupts->noted() : 0;
  if (sig == 0) return;
  r.failure.signal = sig;
  const std::string said = "*Interrupted by " + signal_name(sig);
  note_cause(r, said);
  // Nothing is made for it before the run has its report: a run waiting for the directory's
  // lock has touched nothing, and leaves nothing.
  if (!r.mesag.output_set) end_run(r, said + "; stop", Reach::Screen);
  mesag(r, said, kToBoth);
  if (!r.failure.writing.empty()) mesag(r, "*Channel file " + r.failure.writing + " is incomplete", kToBoth);
  end_run(r, kDefaultStopText, Reach::ScreenAndReport);
}

}  // namespace tessaron
