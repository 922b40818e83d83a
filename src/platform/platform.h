// What a run receives from the operating system: the disk, the watcher of its directories, the
// console, the clock, the settings read from the environment and the command-line words.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dir_watcher.h"
#include "platform/disk.h"
#include "platform/interrupts.h"
#include "platform/settings.h"

namespace tessaron {

class Workplaces;

struct Platform {
  Disk& disk;
  // What the directory listings learn beside the files: versions, watches, the fast name read.
  DirWatcher& dirs;
  Console& console;
  Clock& clock;
  // The settings read from the environment when the process started (read_settings); a test
  // sets them as it needs.
  Settings settings;
  // Command-line words; word 0 is the program's path as it was started.
  std::vector<std::string> args;
  // Where the executable really lies, as a full path; empty when unknown.
  std::string exe_path;
  // Where a split learns of SIGINT, SIGTERM and SIGHUP; none: it is never interrupted.
  Interrupts* interrupts = nullptr;
  // A run into a directory (--into) works there and reads its record files from the directory
  // the command was started in: that directory's absolute path, and the run's directory as the
  // command gave it. Both empty for a run where the command was started.
  std::string start_dir{};
  std::string into_dir{};
  // Making and entering directories and the runs side by side; none where the platform has no
  // such services (a test's fakes).
  Workplaces* places = nullptr;
};

}  // namespace tessaron
