/*
 * Erases the status line before terminal output and redraws it afterwards, holding off while that
 * output has left a line unfinished.
 */
#include "platform/system/progress_line.h"

#include <string>

#include "platform/workplaces.h"

namespace tessaron {

void ProgressLine::draw() {
  if (!shown_ || mid_line_) return;
  // The trailing erase clears leftovers of a longer earlier text.
  write_(2, "\r" + progress_text(done_, total_, incomplete_) + "\033[K");
  drawn_ = true;
}

void ProgressLine::pass(int fd, std::string_view text) {
  if (text.empty()) return;
  if (shown_ && reaches_terminal(fd)) {
    if (drawn_) write_(2, "\r\033[K");
    drawn_ = false;
    mid_line_ = text.back() != '\n';
  }
  write_(fd, text);
  if (reaches_terminal(fd)) draw();
}

void ProgressLine::count(bool complete) {
  ++done_;
  if (!complete) ++incomplete_;
}

void ProgressLine::end() {
  if (!shown_) return;
  if (mid_line_) write_(2, "\n");
  // Cleared first, since draw does nothing while it is set and the final counts would not appear.
  mid_line_ = false;
  draw();
  write_(2, "\n");
}

}  // namespace tessaron
