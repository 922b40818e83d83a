/*
 * Checks find_first on a memory disk: the error code and the packed date and time for plain names,
 * patterns and names that must fail.
 */
#include <gtest/gtest.h>

#include "platform/file_search.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

TEST(FindFirst, PackedWordsAndErrorCodes) {
  FakeRun f;
  // Years count from 1980 and seconds go in twos: 1993 packs as 13, 9 seconds as 9 / 2 = 4.
  f.disk.put("chan033.v2", "", FileStamp{1993, 3, 5, 14, 7, 9});
  // The date word cannot hold a year before 1980, so 1 January 1980 at midnight is expected.
  f.disk.put("old.v1", "", FileStamp{1975, 6, 30, 12, 30, 31});
  f.disk.put("y2k.v1", "", FileStamp{2000, 1, 1, 0, 0, 0});
  f.disk.put("sub/inner.txt", "", FileStamp{2010, 12, 31, 23, 59, 59});
  f.disk.mkdir("s.dir");
  // Set before each call, to show that a failed lookup leaves both words untouched.
  constexpr std::uint16_t kUnset = 0xBEEF;
  struct Case {
    std::string name;
    int err;
    std::uint16_t date, time;
  } cases[] = {
      {"chan033.v2", 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4},
      {"CHAN033.V2   ", 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4},
      {std::string("chan033.v2\0junk", 15), 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4},
      {"chan*.v?", 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4},
      {"old.v1", 0, (1 << 5) | 1, 0},
      {"y2k.v1", 0, (20 << 9) | (1 << 5) | 1, 0},
      {"SUB\\inner.txt", 0, (30 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {"nodir\\chan033.v2", kSearchBadPath, kUnset, kUnset},
      {"chan033.v2\\x", kSearchBadPath, kUnset, kUnset},
      {"missing.v2", kSearchNoFile, kUnset, kUnset},
      {"s.dir", kSearchNoFile, kUnset, kUnset},
      {"s.*", kSearchNoFile, kUnset, kUnset},
  };
  for (const auto& c : cases) {
    std::uint16_t date = kUnset, time = kUnset;
    EXPECT_EQ(find_first(f->names, c.name, date, time), c.err) << c.name;
    EXPECT_EQ(date, c.date) << c.name;
    EXPECT_EQ(time, c.time) << c.name;
  }
}
