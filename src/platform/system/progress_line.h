// The progress line of runs side by side on a terminal's standard error: rewritten in place,
// taken away while other output passes, never drawn in the middle of a line that output began.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tessaron {

class ProgressLine {
 public:
  // write(fd, text) writes on descriptor fd. shown: standard error is a terminal and there is
  // more than one run; out_shares: standard output reaches the terminal too.
  ProgressLine(bool shown, bool out_shares, std::size_t total, std::function<void(int, std::string_view)> write)
      : shown_(shown), out_shares_(out_shares), total_(total), write_(std::move(write)) {}
  // Draws the line as it stands, unless output passed last left a line unfinished.
  void draw();
  // Passes text on to descriptor fd (1 or 2), the line taken away first where it would mix with it.
  void pass(int fd, std::string_view text);
  // One more run done.
  void count(bool complete);
  // The line as it stands after the last run stays, ended.
  void end();

 private:
  bool reaches_terminal(int fd) const { return fd == 2 || out_shares_; }
  bool shown_, out_shares_;
  std::size_t total_, done_ = 0, incomplete_ = 0;
  bool drawn_ = false;     // the line is on the terminal now
  bool mid_line_ = false;  // the last output on the terminal did not end its line
  std::function<void(int, std::string_view)> write_;
};

}  // namespace tessaron
