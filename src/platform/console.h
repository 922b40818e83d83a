// The console: screen lines in order, prompts that end no line, and keyboard lines.
#pragma once

#include <string>
#include <string_view>

namespace tessaron {

class FreeForm;

class Console {
 public:
  virtual ~Console() = default;
  // Shows one screen line as displayed (the line-control character already taken off).
  virtual void line(std::string_view displayed) = 0;
  // Shows text without ending the line; the next keyboard line is read after it.
  virtual void prompt(std::string_view text) = 0;
  // Reads one keyboard line without its line end; at the end of input the line is empty and
  // the result false, so nothing ever waits for a keyboard that is not there.
  virtual bool read_line(std::string& out) = 0;
  // Pushes out what has been shown so far.
  virtual void flush() {}
  // Pushes out what has been shown so far and tells whether every line reached the screen: 0,
  // or the system's error number of the first that did not (a full disk, a pipe nobody reads,
  // no standard output at all). For output that is the answer itself, such as a listing.
  virtual int output_error() {
    flush();
    return 0;
  }
  // Shows a line that is a diagnostic rather than output, where a program's diagnostics go (the
  // standard error of a process), so that output taken into a file or a pipe stays clean. Most
  // consoles show it as any other line.
  virtual void error_line(std::string_view displayed) { line(displayed); }
};

// Shows a free-form line on the screen as one line, whole: its leading blank is the
// line-control character.
void show(Console& con, const FreeForm& ff);

// Shows a line of any length on the screen as one line, whole: a terminal wraps a long line by
// itself, and a pipe or a file gets a name or a path in it unbroken, to be copied or searched.
void screen_line(Console& con, std::string_view displayed);

// The pause: a prompt that waits for an empty line before the run goes on.
void pause(Console& con);

}  // namespace tessaron
