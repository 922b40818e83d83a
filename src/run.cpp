#include "run_program.h"

#include "platform/console.h"
#include "platform/stop.h"
#include "splitter/splitter.h"

namespace tessaron {

Run::Run(Platform& p)
    : os(p), con(p.console), clock(p.clock), names(p.disk, p.dirs, p.env), files(names), interpreter(names, p.console),
      runner([this](std::string_view c) { return interpreter.run(c); }), splitter_(std::make_unique<Splitter>()) {}

Run::~Run() = default;

int run_program(Platform& p, const std::function<void(Run&)>& body) {
  Run r(p);
  try {
    body(r);
  } catch (const Stop& s) {
    screen_line(r.con, s.text);  // a stop that names a long path shows it whole
  }
  // A file that cannot be written out now has nowhere left to report to: the run is over.
  r.files.close_all();
  r.con.flush();
  return 0;
}

}  // namespace tessaron
