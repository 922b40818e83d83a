#include "run_program.h"

#include "platform/stop.h"

namespace tessaron {

int run_program(Platform& p, const std::function<void(Run&)>& body) {
  Run r(p);
  try {
    body(r);
  } catch (const Stop& s) {
    r.con.line(s.text);
  }
  // A file that cannot be written out now has nowhere left to report to: the run is over.
  r.files.close_all();
  r.con.flush();
  return 0;
}

}  // namespace tessaron
