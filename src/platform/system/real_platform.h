// The real console (standard output and input), the real clock, and the start-up of a process:
// the command-line words, the executable's location and the settings read from the environment.
#pragma once

#include <cstdio>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_disk.h"
#include "platform/system/real_interrupts.h"
#include "platform/system/real_workplaces.h"

#include <string>
#include <vector>

namespace tessaron {

// The console on standard output and standard input (or on the two given streams). out_missing
// says that the process was started without standard output (and out leads to /dev/null): a
// line shown there reaches no one.
class StdConsole : public Console {
 public:
  explicit StdConsole(std::FILE* out = stdout, std::FILE* in = stdin, bool out_missing = false)
      : out_(out), in_(in), out_missing_(out_missing) {}
  void line(std::string_view displayed) override;
  void prompt(std::string_view text) override;
  // Reads a keyboard line. A prompt's screen line ends here, as on a terminal whose echo of the
  // typed line end ends it: when the input is a file, a pipe or at its end, nothing was echoed.
  bool read_line(std::string& out) override;
  void flush() override;
  // Diagnostics go to standard error.
  void error_line(std::string_view displayed) override;
  // EBADF when a line was shown on a standard output the process was started without.
  int output_error() override;

 private:
  // Keeps the error number of the first write to out_ that failed.
  void note(bool written);

  std::FILE* out_;
  std::FILE* in_;
  bool out_missing_ = false;
  bool shown_ = false;    // a line or a prompt was shown
  int lost_ = 0;          // the error number of the first write that failed
  bool pending_ = false;  // a prompt is shown and its line not yet ended
};

class SystemClock : public Clock {
 public:
  DateTime now() override;
  std::int64_t steady_ns() override;
  void sleep_ns(std::int64_t ns) override;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that the process was started without.
// Otherwise the first file the run opens would take the number of a closed one: with standard
// output closed, the screen lines would land in the run report. missing tells which they were.
struct StandardStreams {
  StandardStreams();
  bool missing[3] = {false, false, false};
};

// The operating system's services for one process.
struct RealPlatform {
  StandardStreams streams;  // first, before anything opens a file
  RealDisk disk;
  RealDirWatcher dirs;
  StdConsole console;
  SystemClock clock;
  RealInterrupts interrupts;
  RealWorkplaces places;
  Platform platform;
  RealPlatform(int argc, char** argv);
  // A platform for the given command words (word 0 the program's path).
  explicit RealPlatform(std::vector<std::string> args);
};

}  // namespace tessaron
