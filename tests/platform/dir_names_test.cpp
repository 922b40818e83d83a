#include "platform/dir_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tessaron {
namespace {

using testing::ScratchDir;

// The names of a text of NUL-ended names.
std::vector<std::string> split_names(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    EXPECT_NE(end, std::string::npos) << "every name ends in a NUL";
    if (end == std::string::npos) break;
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A directory large enough to be read in parts where the file system allows it (ext4 indexes
// it): every thread count gives every name once, whatever its length or letter case.
TEST(DirNames, LargeDirectoryGivesEachNameOnceOnAnyNumberOfThreads) {
  ScratchDir scratch;
  std::vector<std::string> made;
  for (int i = 0; i < 6000; ++i) {
    std::string n = (i % 3 == 0 ? "CHAN" : "other") + std::to_string(i) + (i % 7 == 0 ? std::string(60, 'x') : "") + ".v2";
    std::ofstream(n) << "x";
    made.push_back(n);
  }
  std::sort(made.begin(), made.end());
  for (const unsigned threads : {1u, 2u, 3u, 4u, 8u}) {
    SCOPED_TRACE(threads);
    std::string text("kept", 5);
    ASSERT_EQ(read_dir_names(".", threads, text), 0);
    std::vector<std::string> got = split_names(text);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "kept") << "names are added to what the text held";
    got.erase(got.begin());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, made);
  }
}

TEST(DirNames, SmallMissingAndNonDirectories) {
  ScratchDir scratch;
  std::ofstream("a.v2") << "x";
  std::ofstream("B.V2") << "x";
  std::string text;
  ASSERT_EQ(read_dir_names("", 4, text), 0);
  std::vector<std::string> got = split_names(text);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"B.V2", "a.v2"}));
  text = "kept";
  EXPECT_EQ(read_dir_names("gone", 4, text), ENOENT);
  EXPECT_EQ(read_dir_names("a.v2", 4, text), ENOTDIR);
  EXPECT_EQ(text, "kept");
}

}  // namespace
}  // namespace tessaron
