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

}  // namespace tessaron
