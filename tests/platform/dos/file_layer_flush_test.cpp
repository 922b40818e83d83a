#include <gtest/gtest.h>

#include "platform/dos/file_layer.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

TEST(FileLayerFlush, PutsBufferedLinesOnTheDiskAndTellsAFailure) {
  FakeRun f;
  FileLayer& files = f->files;
  ASSERT_EQ(files.open(20, "report.log", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  ASSERT_EQ(files.write_line(20, "first"), IoStatus::Ok);
  EXPECT_EQ(f.disk.content("report.log"), "") << "still in the buffer";
  EXPECT_EQ(files.flush(20), IoStatus::Ok);
  EXPECT_EQ(f.disk.content("report.log"), "first\n");

  // A line that the disk has no room for is taken into the buffer; the flush tells, and the
  // failure sticks to the unit.
  f.disk.capacity = static_cast<long long>(f.disk.content("report.log").size()) + 3;
  EXPECT_EQ(files.write_line(20, "second"), IoStatus::Ok);
  EXPECT_EQ(files.flush(20), IoStatus::NoRoom);
  EXPECT_EQ(files.write_line(20, "third"), IoStatus::NoRoom);
  EXPECT_EQ(files.flush(20), IoStatus::NoRoom);
  EXPECT_EQ(files.close(20), IoStatus::NoRoom);

  EXPECT_EQ(files.flush(20), IoStatus::NotOpen) << "a free unit";
  f.disk.put("in.txt", "x\n");
  ASSERT_EQ(files.open(21, "in.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  EXPECT_EQ(files.flush(21), IoStatus::Ok) << "a unit that is only read";
}
