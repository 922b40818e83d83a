/*
 * Puts free-form text, plain lines and the pause onto any Console.
 */
#include "platform/console.h"

#include <algorithm>

#include "platform/text/free_form.h"

namespace tessaron {

void show(Console& con, const FreeForm& ff) { con.line(std::string_view(ff.whole()).substr(1)); }

void screen_line(Console& con, std::string_view displayed) { con.line(displayed); }

void pause(Console& con) {
  con.prompt("Paused. Press Enter to continue.");
  std::string ignored;
  // The result is ignored, so the end of input resumes the run just as Enter does.
  con.read_line(ignored);
}

}  // namespace tessaron
