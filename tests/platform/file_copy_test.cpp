// Copies from file to file: inside the kernel on the real disk, with the bytes the caller read
// written instead wherever the kernel cannot copy; the same on the memory disk, within its room.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/memory_disk.h"
#include "platform/real_disk.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::ScratchDir;

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::filesystem::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

std::string pattern(std::size_t n) {
  std::string s(n, ' ');
  for (std::size_t k = 0; k < n; ++k) s[k] = static_cast<char>('a' + k * 7 % 26);
  return s;
}

}  // namespace

TEST(FileCopy, RealDiskCopiesWhatWasReadWhereverTheSourceLies) {
  ScratchDir dir;
  const std::string data = pattern(300000);
  struct Case {
    const char* what;
    std::filesystem::path source;
    bool cut_after_read;  // the source loses its second half between the read and the copy
  };
  std::vector<Case> cases = {{"a file beside the target", dir.path() / "src.bin", false},
                             {"a source cut short after it was read", dir.path() / "cut.bin", true}};
  // Another file system, where the kernel may refuse to copy between the two.
  const std::filesystem::path shm = "/dev/shm";
  std::string shm_name;
  if (std::filesystem::is_directory(shm) && ::access(shm.c_str(), W_OK) == 0) {
    shm_name = (shm / ("tessaron-copy-" + std::to_string(::getpid()))).string();
    cases.push_back({"a file on another file system", shm_name, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spit(c.source, data);
    RealDisk disk;
    int err = 0;
    auto in = disk.open_read(c.source.string(), err);
    ASSERT_TRUE(in) << err;
    std::string got(data.size(), '\0');
    std::size_t have = 0;
    while (have < got.size()) {
      const long long k = in->read(got.data() + have, got.size() - have);
      ASSERT_GT(k, 0);
      have += static_cast<std::size_t>(k);
    }
    if (c.cut_after_read) std::filesystem::resize_file(c.source, data.size() / 2);
    auto out = disk.open_write("out.bin", false, err);
    ASSERT_TRUE(out);
    // Written and copied pieces in turn land in their order.
    EXPECT_EQ(out->write("head\n", 5), 0);
    EXPECT_EQ(out->copy_from(*in, 1000, got.data() + 1000, 200000), 0);
    EXPECT_EQ(out->write("mid\n", 4), 0);
    EXPECT_EQ(out->copy_from(*in, 250000, got.data() + 250000, 50000), 0);
    EXPECT_EQ(out->close(), 0);
    EXPECT_EQ(slurp("out.bin"), "head\n" + data.substr(1000, 200000) + "mid\n" + data.substr(250000));
    std::filesystem::remove(c.source);
  }
}

TEST(FileCopy, RealDiskFallsBackWhereTheKernelRefuses) {
  // A file opened for appending takes no copy from the kernel; the bytes are written instead
  // and nothing fails. (A device, which takes none either, is never opened for writing.)
  ScratchDir dir;
  spit("src.bin", pattern(20000));
  spit("out.bin", "");
  RealDisk disk;
  int err = 0;
  auto in = disk.open_read("src.bin", err);
  auto out = disk.open_write("out.bin", true, err);
  ASSERT_TRUE(in && out);
  EXPECT_EQ(disk.open_write("/dev/null", false, err), nullptr);
  EXPECT_EQ(err, ENODEV);
  const std::string bytes = pattern(20000);
  EXPECT_EQ(out->copy_from(*in, 0, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(out->copy_from(*in, 0, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(out->close(), 0);
  EXPECT_EQ(slurp("out.bin"), bytes + bytes);
}

TEST(FileCopy, MemoryDiskCopiesBetweenItsFilesWithinItsRoom) {
  MemoryDisk disk;
  const std::string data = pattern(1000);
  disk.put("src", data);
  disk.capacity = 1000 + 300;
  int err = 0;
  auto in = disk.open_read("src", err);
  auto out = disk.open_write("out", false, err);
  ASSERT_TRUE(in && out);
  EXPECT_EQ(disk.room(""), 300u);
  // Past the end of the file the bytes are taken as read.
  const std::string other(50, '#');
  EXPECT_EQ(out->copy_from(*in, 990, other.data(), other.size()), 0);
  EXPECT_EQ(disk.file_copies, 0u);
  EXPECT_EQ(out->copy_from(*in, 100, data.data() + 100, 200), 0);
  EXPECT_EQ(disk.file_copies, 1u);
  // The disk fills up in the middle of a copy: what fits is kept, and the failure sticks.
  EXPECT_EQ(out->copy_from(*in, 0, data.data(), 100), ENOSPC);
  EXPECT_EQ(out->write("x", 1), ENOSPC);
  EXPECT_EQ(out->close(), ENOSPC);
  EXPECT_EQ(disk.content("out"), other + data.substr(100, 200) + data.substr(0, 50));
  EXPECT_EQ(disk.room(""), 0u);
}
