// ctest labels: process
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/system/real_workplaces.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::ScratchDir;
namespace fs = std::filesystem;

namespace {

// The inode flags of a directory; -1 where the file system keeps none.
int flags_of(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int flags = 0;
  const int got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
  ::close(fd);
  return got == 0 ? flags : -1;
}

// Whether the file system of the working directory takes the mark of a top of hierarchies.
bool takes_top_mark() {
  fs::create_directory("probe");
  const int fd = ::open("probe", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int flags = 0;
  bool took = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (took) {
    flags |= FS_TOPDIR_FL;
    took = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  fs::remove("probe");
  return took;
}

}  // namespace

// A directory made to hold the directories of runs side by side is marked for them to be spread
// over the disk; one that was there keeps its flags, and the parents made on the way are not marked.
TEST(RealWorkplaces, MakesTheHolderOfManyMarkedAndLeavesADirectoryThatWasThere) {
  ScratchDir s;
  if (!takes_top_mark()) GTEST_SKIP() << "the file system here keeps no top-of-hierarchies mark";
  RealWorkplaces places;
  std::vector<std::string> made;
  ASSERT_EQ(places.make_for_many("a/out", made), 0);
  EXPECT_EQ(made, (std::vector<std::string>{"a", "a/out"}));
  EXPECT_NE(flags_of("a/out") & FS_TOPDIR_FL, 0);
  EXPECT_EQ(flags_of("a") & FS_TOPDIR_FL, 0);

  fs::create_directory("mine");
  const int before = flags_of("mine");
  ASSERT_EQ(places.make_for_many("mine", made), 0);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(flags_of("mine"), before);

  std::ofstream("afile") << "not a directory\n";
  EXPECT_EQ(places.make_for_many("afile/x", made), ENOTDIR);
  EXPECT_TRUE(made.empty());
}
