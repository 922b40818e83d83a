// ctest labels: process
#include <gtest/gtest.h>

#include <string>

#include "platform/system/progress_line.h"

using namespace tessaron;

namespace {

// What reaches the terminal, standard output marked "1:" where it goes elsewhere.
struct Screen {
  std::string tty, out;
  ProgressLine line(bool out_shares, std::size_t total) {
    return ProgressLine(true, out_shares, total, [this, out_shares](int fd, std::string_view t) {
      (fd == 2 || out_shares ? tty : out).append(t);
    });
  }
};

}  // namespace

// A line that reaches the terminal in pieces is never broken by the progress: it is drawn again
// only once the line has ended.
TEST(ProgressLine, IsDrawnOnlyBetweenWholeLines) {
  Screen s;
  ProgressLine p = s.line(false, 2);
  p.draw();
  p.pass(2, "tessaron: o/b: not split");
  p.pass(1, "a screen line going to a file\n");
  p.pass(2, " in full: b.v2 not read\n");
  p.count(false);
  p.draw();
  p.count(true);
  p.pass(2, "cut");
  p.end();
  EXPECT_EQ(s.tty,
            "\rtessaron: 0 of 2 directories done, 0 incomplete\033[K"
            "\r\033[Ktessaron: o/b: not split in full: b.v2 not read\n"
            "\rtessaron: 0 of 2 directories done, 0 incomplete\033[K"
            "\rtessaron: 1 of 2 directories done, 1 incomplete\033[K"
            "\r\033[Kcut\n"
            "\rtessaron: 2 of 2 directories done, 1 incomplete\033[K\n");
  EXPECT_EQ(s.out, "a screen line going to a file\n");
}

// Where standard output reaches the same terminal, its lines take the progress away as well;
// with one run or no terminal, nothing of it is drawn.
TEST(ProgressLine, StandardOutputOnTheTerminalTakesItAwayToo) {
  Screen s;
  ProgressLine p = s.line(true, 3);
  p.draw();
  p.pass(1, "Read file a.v2\n");
  EXPECT_EQ(s.tty,
            "\rtessaron: 0 of 3 directories done, 0 incomplete\033[K"
            "\r\033[KRead file a.v2\n"
            "\rtessaron: 0 of 3 directories done, 0 incomplete\033[K");
  std::string quiet;
  ProgressLine none(false, true, 1, [&quiet](int, std::string_view t) { quiet.append(t); });
  none.draw();
  none.pass(2, "tessaron: a.v2: cut\n");
  none.end();
  EXPECT_EQ(quiet, "tessaron: a.v2: cut\n");
}
