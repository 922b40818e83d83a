// The command interpreter: an in-process stand-in for the DOS command interpreter that honours
// the commands the system runs (echo, del, dir, fd, and ">" redirection). It never starts a
// shell or any other process, so no text in a command line can run anything.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos_names.h"

namespace tessaron {

class Interpreter {
 public:
  Interpreter(DosNames& names, Console& con) : names_(names), con_(con) {}
  // Runs one command line and returns its status: 0 for success; any command it does not know
  // answers "Bad command or file name" with a non-zero status.
  int run(std::string_view command);

 private:
  DosNames& names_;
  Console& con_;
};

}  // namespace tessaron
