// The command interpreter: an in-process stand-in for the DOS command interpreter that honours
// the commands the system runs (echo, del, dir, fd, and ">" redirection). It never starts a
// shell or any other process, so no text in a command line can run anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/dos/dos_names.h"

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

// The regular files that a DOS name with wildcards stands for, as "dir /b /on" lists them: the
// matching names of its directory, found in the kept listing, in name order (letter case aside,
// then as written), each with the directory part of the name as it was given. Empty when the
// directory cannot be read or nothing matches.
std::vector<std::string> matching_files(const DosNames& names, std::string_view pattern);

// A file name as one word of a command line for the interpreter: as it stands, or between
// quotes when it holds a blank or begins with "/" (which would read as a switch), so that every
// command the system builds for a plain name holds no quotes. A name holding a double
// quote cannot be written as one word; the callers refuse such names.
std::string command_word(std::string_view name);

}  // namespace tessaron
