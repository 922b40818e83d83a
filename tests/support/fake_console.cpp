#include "support/fake_console.h"

namespace tessaron {

void FakeConsole::line(std::string_view displayed) {
  lines.push_back(pending + std::string(displayed));
  pending.clear();
}

void FakeConsole::error_line(std::string_view displayed) {
  if (!errors_apart) return line(displayed);
  errors.emplace_back(displayed);
}

void FakeConsole::prompt(std::string_view text) { pending += text; }

bool FakeConsole::read_line(std::string& out) {
  // The typed line ends the prompt's screen line, as it does on a terminal.
  if (!pending.empty()) {
    lines.push_back(pending);
    pending.clear();
  }
  if (keyboard.empty()) {
    out.clear();
    return false;
  }
  out = keyboard.front();
  keyboard.erase(keyboard.begin());
  return true;
}

}  // namespace tessaron
