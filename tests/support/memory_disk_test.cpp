// The memory disk's room: what it says is left, and a write that runs out of it; its hard links,
// as the real disk's behave.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/memory_disk.h"

using namespace tessaron;

TEST(MemoryDisk, FillsUpWithinItsRoom) {
  MemoryDisk disk;
  disk.put("src", std::string(1000, 's'));
  disk.capacity = 1000 + 300;
  Outcome err;
  auto out = disk.open_write("out", false, err);
  ASSERT_TRUE(out);
  EXPECT_EQ(disk.room(""), 300u);
  const std::string data(250, 'd');
  EXPECT_EQ(out->write(data.data(), data.size()), Outcome::Ok);
  // The disk fills up in the middle of a write: what fits is kept, and the failure sticks.
  EXPECT_EQ(out->write(data.data(), 100), Outcome::NoRoom);
  EXPECT_EQ(out->write("x", 1), Outcome::NoRoom);
  EXPECT_EQ(out->close(), Outcome::NoRoom);
  EXPECT_EQ(disk.content("out"), data + data.substr(0, 50));
  EXPECT_EQ(disk.room(""), 0u);
}

TEST(MemoryDisk, AHardLinkIsOneFileOfTwoNames) {
  MemoryDisk disk;
  disk.put("archive", "theirs\n");
  disk.link("archive", "dir/log");
  const FileId a = disk.file_id("archive"), l = disk.file_id("dir/log");
  EXPECT_TRUE(a.same_file(l));
  EXPECT_EQ(l.links, 2u);
  EXPECT_TRUE(l.linked());
  // A write through either name is refused before anything is emptied, as the real disk does.
  Outcome err;
  EXPECT_EQ(disk.open_write("dir/log", false, err), nullptr);
  EXPECT_EQ(err, Outcome::HardLink);
  EXPECT_EQ(disk.content("archive"), "theirs\n");
  // What is dated through one name shows through the other.
  ASSERT_EQ(disk.set_mtime("dir/log", FileStamp{1993, 3, 5, 14, 7, 8}), Outcome::Ok);
  EXPECT_EQ(disk.stat("archive").mtime.year, 1993);
  // With one name gone, the other is a file of one name again, written as any other.
  ASSERT_EQ(disk.remove("archive"), Outcome::Ok);
  EXPECT_EQ(disk.file_id("dir/log").links, 1u);
  auto w = disk.open_write("dir/log", true, err);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->write("more\n", 5), Outcome::Ok);
  EXPECT_EQ(disk.content("dir/log"), "theirs\nmore\n");
}
