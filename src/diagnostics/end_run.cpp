#include "diagnostics/end_run.h"

#include <string>

#include "diagnostics/failure_line.h"
#include "diagnostics/mesag.h"
#include "diagnostics/mesag_to_log.h"
#include "diagnostics/nerrmsg.h"
#include "platform/stop.h"
#include "run.h"

namespace tessaron {

// The error counter and the log-line writer write their lines and then end the run themselves,
// through this function, with a screen text of their own (a blank, the default stop text).
void end_run(Run& r, std::string_view text, Reach reach) {
  note_cause(r, text);
  switch (reach) {
    case Reach::Screen:
      throw Stop(std::string(text));
    case Reach::ScreenAndReport:
      mesag(r, text, kToFile);
      throw Stop(std::string(text));
    case Reach::Error:
      nerrmsg(r, text, kErrFatal);
      break;
    case Reach::Log:
      mesag_to_log(r, text, " ", kLogAndStop);
      break;
    case Reach::TimedLog:
      mesag_to_log(r, text, "w/time", kLogAndStop);
      break;
  }
  // Reached only by a text that the log-line writer takes for a request of its own, such as
  // "Initialize": it returns without a line, and the run ends with the default text.
  throw Stop();
}

}  // namespace tessaron
