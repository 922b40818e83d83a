// The one way a routine ends the run: end_run, told where its text reaches. Every way throws
// Stop, the run's one exception, which only run_program catches: it shows the stop's text as the
// run's last screen line, closes every file (so what was written is on the disk) and returns.
//
//   reach             screen                              report                 log file
//   Screen            the text                            -                      -
//   ScreenAndReport   the text                            the text               -
//   Error             the text with the counter's caller  the same lines but     -
//                     name, "*Terminating*", " "          the " "
//   Log, TimedLog     the log line, "Stopping..",         the log line,          opened (made when
//                     "Stop - Program terminated."        "Stopping.."           missing)
//
// The report is the router's output file: Tessaron.log once the driver has designated it. A log
// line goes through the router as well, so it lands in the log file only where that file is the
// router's output (a run whose first message was a log line); in a split run it is in the report.
#pragma once

#include <string_view>

#include "platform/stop.h"

namespace tessaron {

struct Run;

// Where the text of a run's end reaches, besides the screen.
enum class Reach {
  Screen,           // the text is the last screen line, and is written nowhere else
  ScreenAndReport,  // the text goes into the report, then is the last screen line
  Error,            // a fatal error: shown, written and counted as the error counter does
                    // (nerrmsg), "*Terminating*" after it, and a blank last screen line
  Log,              // a log line (mesag_to_log), "Stopping.." after it, and the default stop text
  TimedLog,         // the same, the line stamped with the local time and date
};

// Ends the run with text, which reaches what reach says. Never returns.
[[noreturn]] void end_run(Run& r, std::string_view text, Reach reach);

}  // namespace tessaron
