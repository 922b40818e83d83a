// The batch runner: the other side of the batch handshake. It watches a directory for the ready
// marker "BatIsRdy", takes the command waiting in "sysCall.bat" and runs it through the same
// command interpreter as tessaron, keeping the busy marker "sysCallr.Bsy" while it works.
// It is a program of its own (syscallr); the logic lives here so that it can run in-process too.
#pragma once

#include <atomic>
#include <string>

#include "platform/console.h"
#include "platform/dir_watcher.h"
#include "platform/disk.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/interpreter.h"

namespace tessaron {

struct BatchRunnerOptions {
  double poll_secs = 0.1;  // pause between two looks at the directory
  double hold_secs = 0.0;  // keeps the busy marker this long after the command (a test aid)
};

class BatchRunner {
 public:
  // Works in the working directory: the marker files and the commands' own files lie there.
  // The drive letters of the commands' names stand for the directories in drives.
  BatchRunner(Disk& disk, DirWatcher& dirs, Console& con, const Drives& drives, BatchRunnerOptions opt = {});
  // One look at the directory: when the ready marker is there, runs the batch file and returns
  // true once the busy marker is gone again; false when there was nothing to do (or the
  // command could not be taken). Stops holding early when stop is set.
  bool poll_once(const std::atomic<bool>& stop);
  // Looks again and again, sleeping between the looks, until stop is set.
  void serve(const std::atomic<bool>& stop);

 private:
  bool present(const std::string& name) const;
  void run_batch();
  DosNames names_;
  Interpreter interp_;
  Console& con_;
  BatchRunnerOptions opt_;
  bool complained_ = false;
};

// Sleeps for secs seconds in short steps, returning early when stop is set.
void nap(double secs, const std::atomic<bool>& stop);

}  // namespace tessaron
