// ctest labels: process
#include <gtest/gtest.h>

#include "splitter/into_words.h"

using namespace tessaron;

// The directory made once to hold the runs' directories is the part before the first part that
// a record file's name replaces.
TEST(IntoWords, TheFixedPartIsWhatHoldsEveryDirectoryGiven) {
  const struct {
    const char* dir;
    const char* fixed;
  } cases[] = {
      {"out/{.}", "out"}, {"out/st-{.}/v2", "out"}, {"a//b/{}", "a/b"},  {"/{}", "/"},
      {"{.}", ""},        {"{}/sub", ""},           {"a/x{}y/{.}", "a"}, {"a/b{.}", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_part(c.dir), c.fixed) << c.dir;
}
