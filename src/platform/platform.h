// What a run receives from the operating system: the disk, the watcher of its directories, the
// console, the clock, the environment settings it reads and the command-line words.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dir_watcher.h"
#include "platform/disk.h"

namespace tessaron {

struct Platform {
  Disk& disk;
  // What the directory listings learn beside the files: versions, watches, the fast name read.
  DirWatcher& dirs;
  Console& console;
  Clock& clock;
  // The environment settings the run reads (the drive mappings TESSARON_DRIVE_C and the like).
  std::map<std::string, std::string> env;
  // Command-line words; word 0 is the program's path as it was started.
  std::vector<std::string> args;
  // Where the executable really lies, as a full path; empty when unknown.
  std::string exe_path;
};

}  // namespace tessaron
