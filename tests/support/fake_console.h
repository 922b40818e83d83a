// A console for tests: the screen is captured line by line, the keyboard is a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tessaron {

class FakeConsole : public Console {
 public:
  void line(std::string_view displayed) override;
  void prompt(std::string_view text) override;
  bool read_line(std::string& out) override;
  // A diagnostic is a screen line, or goes into errors, apart from the screen, with errors_apart.
  void error_line(std::string_view displayed) override;
  // Every screen line shown so far; a pending prompt counts as the start of the next line.
  std::vector<std::string> lines;
  bool errors_apart = false;
  std::vector<std::string> errors;    // every diagnostic line with errors_apart, as standard error has them
  std::vector<std::string> keyboard;  // lines still to be typed, first first
  std::string pending;                // text of a prompt not yet ended
};

}  // namespace tessaron
