// A run on fakes for tests: an in-memory disk, a captured screen with a scripted keyboard and a
// clock that tests set. Every test makes its own, so every test starts from program start.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/stop.h"
#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_disk.h"
#include "run.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/io_status_print.h"
#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/split_path.h"

namespace tessaron::testing {

// The watcher of a disk's directories: the memory disk keeps its own; the real disk's are the
// real watcher's.
inline DirWatcher& watcher_of(MemoryDisk& disk, RealDirWatcher&) { return disk; }
inline DirWatcher& watcher_of(RealDisk&, RealDirWatcher& real) { return real; }

// A run on the given disk with a captured screen, a scripted keyboard and a set clock.
template <class TheDisk>
struct RunOn {
  TheDisk disk;
  RealDirWatcher real_dirs;  // watches nothing on the memory disk
  FakeConsole con;
  FakeClock clock;
  Platform platform{disk,         watcher_of(disk, real_dirs), con, clock, split_settings(),
                    {"tessaron"}, "/usr/local/bin/tessaron"};
  Run run{platform};
  Run& operator*() { return run; }
  Run* operator->() { return &run; }
  const std::vector<std::string>& screen() const { return con.lines; }
  // Whether a screen line is exactly line.
  bool shown(std::string_view line) const { return has_line(con.lines, line); }
  // Whether a screen line holds text somewhere.
  bool shown_text(std::string_view text) const { return has_text(con.lines, text); }
};

// On an in-memory disk.
using FakeRun = RunOn<MemoryDisk>;
// On the real disk, in the working directory (such as a ScratchDir).
using DiskRun = RunOn<RealDisk>;

// Makes a report file the router's output file, as the run driver does at start-up. Defined
// beside (fake_run.cpp), so that a test that does not route messages does not depend on the router.
void designate_report(Run& r, std::int32_t unit = 20, const char* name = "Tessaron.log");

// Runs f and returns the stop text it ended with; fails the test when it returns instead.
template <class F>
std::string stop_text(F&& f) {
  try {
    f();
  } catch (const Stop& s) {
    return s.text;
  }
  ADD_FAILURE() << "the run was expected to stop";
  return "<no stop>";
}

}  // namespace tessaron::testing
