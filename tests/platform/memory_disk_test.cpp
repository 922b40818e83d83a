// The memory disk's room: what it says is left, and a write that runs out of it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/memory_disk.h"

using namespace tessaron;

TEST(MemoryDisk, FillsUpWithinItsRoom) {
  MemoryDisk disk;
  disk.put("src", std::string(1000, 's'));
  disk.capacity = 1000 + 300;
  int err = 0;
  auto out = disk.open_write("out", false, err);
  ASSERT_TRUE(out);
  EXPECT_EQ(disk.room(""), 300u);
  const std::string data(250, 'd');
  EXPECT_EQ(out->write(data.data(), data.size()), 0);
  // The disk fills up in the middle of a write: what fits is kept, and the failure sticks.
  EXPECT_EQ(out->write(data.data(), 100), ENOSPC);
  EXPECT_EQ(out->write("x", 1), ENOSPC);
  EXPECT_EQ(out->close(), ENOSPC);
  EXPECT_EQ(disk.content("out"), data + data.substr(0, 50));
  EXPECT_EQ(disk.room(""), 0u);
}
