/*
 * Runs small program bodies through run_program on a fake disk, console and clock, then checks the
 * status, the files and the console. Bodies end by throwing Stop or by returning, and none closes
 * its units, so the written lines must reach the disk through run_program itself.
 */
#include <gtest/gtest.h>

#include "platform/dos/file_layer.h"
#include "platform/stop.h"
#include "run_program.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_run.h"

using namespace tessaron;

namespace {

struct Fakes {
  MemoryDisk disk;
  FakeConsole con;
  FakeClock clock;
  // Declared last, because members are initialised in order and this one is built from those
  // above.
  Platform platform{disk, disk, con, clock, {}, {"tessaron"}, ""};
};

}  // namespace

TEST(RunProgram, StopShowsItsTextAndLeavesWrittenLinesInTheFiles) {
  struct Case {
    std::function<void()> stop;
    // Stop without a text shows the default one, while a single space counts as a text and is
    // shown as it is.
    const char* shown;
  } cases[] = {
      {[] { throw Stop("Aborting."); }, "Aborting."},
      {[] { throw Stop(); }, "Stop - Program terminated."},
      {[] { throw Stop(" "); }, " "},
  };
  for (const auto& c : cases) {
    Fakes f;
    // Stays false only if the exception leaves the body at c.stop().
    bool after_stop = false;
    const int status = run_program(f.platform, [&](tessaron::Run& r) {
      ASSERT_EQ(r.files.open(20, "report.log", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
      ASSERT_EQ(r.files.write_line(20, "written before the stop"), IoStatus::Ok);
      c.stop();
      after_stop = true;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(after_stop);
    EXPECT_EQ(f.disk.content("report.log"), "written before the stop\n");
    EXPECT_EQ(f.con.lines, std::vector<std::string>{c.shown});
  }
}

TEST(RunProgram, NormalEndClosesEveryFile) {
  Fakes f;
  const int status = run_program(f.platform, [](tessaron::Run& r) {
    EXPECT_EQ(r.files.open(14, "a.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
    EXPECT_EQ(r.files.open(15, "b.txt", OpenStatus::Unknown, Position::Append, Access::Write), IoStatus::Ok);
    r.files.write_line(14, "one");
    r.files.write_line(15, "two");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(f.disk.content("a.txt"), "one\n");
  EXPECT_EQ(f.disk.content("b.txt"), "two\n");
  EXPECT_TRUE(f.con.lines.empty());
}
