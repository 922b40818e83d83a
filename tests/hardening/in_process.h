// A whole run of the splitter inside the test process, on a disk the test chooses (the real
// one in the working directory by default), with a captured screen and a clock that lets every
// wait end at once.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_disk.h"
#include "run_program.h"
#include "splitter/run_driver.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/split_path.h"

namespace tessaron::hardening {

// setup may change the run before it starts (its command runner, say). The result is the screen.
// The disk is the real one or one that fails in ways of its own: its directories are watched by
// the real watcher.
inline std::vector<std::string> run_in_process(const std::vector<std::string>& words, Disk& disk,
                                               const std::function<void(Run&)>& setup = {}) {
  RealDirWatcher dirs;
  FakeConsole con;
  FakeClock clock;
  clock.step_hund = 50;
  Platform p{disk, dirs, con, clock, testing::split_settings(), {"tessaron"}, ""};
  p.args.insert(p.args.end(), words.begin(), words.end());
  EXPECT_EQ(run_program(p,
                        [&](Run& r) {
                          if (setup) setup(r);
                          run_tessaron(r);
                        }),
            0);
  return con.lines;
}

inline std::vector<std::string> run_in_process(const std::vector<std::string>& words,
                                               const std::function<void(Run&)>& setup = {}) {
  RealDisk disk;
  return run_in_process(words, disk, setup);
}

}  // namespace tessaron::hardening
