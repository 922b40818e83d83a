#include <gtest/gtest.h>

#include "platform/file_layer.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

TEST(FileLayerFlush, PutsBufferedLinesOnTheDiskAndTellsAFailure) {
  FakeRun f;
  FileLayer& files = f->files;
  ASSERT_EQ(files.open(20, "report.log", OpenStatus::Unknown, Position::Start, Access::Write), 0);
  ASSERT_EQ(files.write_line(20, "first"), 0);
  EXPECT_EQ(f.disk.content("report.log"), "") << "still in the buffer";
  EXPECT_EQ(files.flush(20), 0);
  EXPECT_EQ(f.disk.content("report.log"), "first\n");

  // A line that the disk has no room for is taken into the buffer; the flush tells, and the
  // failure sticks to the unit.
  f.disk.capacity = static_cast<long long>(f.disk.content("report.log").size()) + 3;
  EXPECT_EQ(files.write_line(20, "second"), 0);
  EXPECT_EQ(files.flush(20), 28);
  EXPECT_EQ(files.write_line(20, "third"), 28);
  EXPECT_EQ(files.flush(20), 28);
  EXPECT_EQ(files.close(20), 28);

  EXPECT_EQ(files.flush(20), kIoNotOpen) << "a free unit";
  f.disk.put("in.txt", "x\n");
  ASSERT_EQ(files.open(21, "in.txt", OpenStatus::Old, Position::Start, Access::Read), 0);
  EXPECT_EQ(files.flush(21), 0) << "a unit that is only read";
}
