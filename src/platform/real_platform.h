// The real console (standard output and input), the real clock, and the start-up of a process:
// the command-line words, the executable's location and the environment settings read.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/real_disk.h"

namespace tessaron {

class StdConsole : public Console {
 public:
  void line(std::string_view displayed) override;
  void prompt(std::string_view text) override;
  bool read_line(std::string& out) override;
  void flush() override;
  void error_line(std::string_view displayed) override;
};

class SystemClock : public Clock {
 public:
  DateTime now() override;
};

// The operating system's services for one process.
struct RealPlatform {
  RealDisk disk;
  StdConsole console;
  SystemClock clock;
  Platform platform;
  RealPlatform(int argc, char** argv);
};

}  // namespace tessaron
