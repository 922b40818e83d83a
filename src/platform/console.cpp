#include "platform/console.h"

#include <algorithm>

#include "platform/text/free_form.h"

namespace tessaron {

void show(Console& con, const FreeForm& ff) {
  for (const std::string& l : ff.lines()) con.line(std::string_view(l).substr(1));
}

void screen_line(Console& con, std::string_view displayed) {
  do {
    con.line(displayed.substr(0, kScreenColumns));
    displayed.remove_prefix(std::min(displayed.size(), kScreenColumns));
  } while (!displayed.empty());
}

void pause(Console& con) {
  con.prompt("Paused. Press Enter to continue.");
  std::string ignored;
  con.read_line(ignored);
}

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
