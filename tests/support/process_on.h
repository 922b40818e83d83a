// One whole tessaron process inside the test, on a disk the test hands in: its exit status
// (telling of the marker, as TESSARON_EXIT_STATUS=1 asks) and its screen and, apart, its standard error.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "splitter/process_run.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/split_path.h"

namespace tessaron::testing {

struct Outcome {
  int status = -1;
  std::vector<std::string> screen;
  std::vector<std::string> errors;  // standard error's lines
};

inline Outcome process_on(Disk& disk, DirWatcher& dirs, const std::vector<std::string>& words) {
  FakeConsole con;
  con.errors_apart = true;
  FakeClock clock;
  clock.step_hund = 50;
  Settings settings = split_settings();
  settings.exit_status_mirrors_marker = true;
  Platform p{disk, dirs, con, clock, settings, {"tessaron"}, ""};
  p.args.insert(p.args.end(), words.begin(), words.end());
  const int status = run_process(p);
  return Outcome{status, con.lines, con.errors};
}

}  // namespace tessaron::testing
