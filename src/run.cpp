#include "run_program.h"

#include <new>
#include <string_view>

#include "diagnostics/failure_line.h"
#include "diagnostics/mesag.h"
#include "platform/console.h"
#include "platform/stop.h"
#include "splitter/splitter.h"

namespace tessaron {

Run::Run(Platform& p)
    : os(p),
      settings(p.settings),
      con(p.console),
      clock(p.clock),
      names(p.disk, p.dirs, settings.drives),
      files(names),
      interpreter(names, p.console),
      runner([this](std::string_view c) { return interpreter.run(c); }),
      splitter_(std::make_unique<Splitter>()) {}

Run::~Run() = default;

int run_program(Platform& p, const std::function<void(Run&)>& body, FailureState* failure) {
  Run r(p);
  try {
    body(r);
  } catch (const Stop& s) {
    r.failure.stopped = true;
    note_cause(r, s.text);
    screen_line(r.con, s.text);  // a stop that names a long path shows it whole
  } catch (const std::bad_alloc&) {
    // Memory that cannot be had (a low limit of the address space) ends the run as a stop does,
    // in words of its own, the report told where it can be: what was written stays, and the
    // marker file is kept, since the run did not end.
    constexpr std::string_view text = "*Err: not enough memory for the run; stop";
    r.failure.stopped = true;
    try {
      r.failure.cause = text;
    } catch (const std::bad_alloc&) {
    }
    try {
      mesag(r, text, kToFile);
    } catch (const std::bad_alloc&) {
    }
    try {
      screen_line(r.con, text);
    } catch (const std::bad_alloc&) {
    }
  }
  // A file that cannot be written out now has nowhere left to report to: the run is over.
  r.files.close_all();
  r.con.flush();
  if (failure) *failure = std::move(r.failure);
  return 0;
}

}  // namespace tessaron
