/*
 * Looks names up with find_first on a memory disk of files with chosen stamps, and compares the
 * error code, the packed date and time words and the full year with a table that covers letter
 * case, padding, wildcards, directories and years the date word cannot hold.
 */
#include <gtest/gtest.h>

#include "platform/dos/file_search.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

TEST(FindFirst, PackedWordsAndErrorCodes) {
  FakeRun f;
  f.disk.put("chan033.v2", "", FileStamp{1993, 3, 5, 14, 7, 9});
  f.disk.put("old.v1", "", FileStamp{1975, 6, 30, 12, 30, 31});
  f.disk.put("y2k.v1", "", FileStamp{2000, 1, 1, 0, 0, 0});
  f.disk.put("last.v1", "", FileStamp{2107, 12, 31, 23, 59, 59});
  f.disk.put("far.v1", "", FileStamp{2150, 3, 4, 10, 0, 1});
  f.disk.put("sub/inner.txt", "", FileStamp{2010, 12, 31, 23, 59, 59});
  f.disk.mkdir("s.dir");
  // Start values that no successful case gives, so a failed search is seen to leave its outputs
  // untouched.
  constexpr std::uint16_t kUnset = 0xBEEF;
  constexpr std::int32_t kNoYear = -7;
  struct Case {
    std::string name;
    int err;
    // Date is (year - 1980) << 9 | month << 5 | day, time is hour << 11 | minute << 5 | second /
    // 2. For 5 March 1993, 14:07:09, that is 13, 3, 5 and 14, 7, 4: the odd second is lost.
    std::uint16_t date, time;
    std::int32_t year;  // beside the words, in full
  } cases[] = {
      {"chan033.v2", 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4, 1993},
      {"CHAN033.V2   ", 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4, 1993},
      {std::string("chan033.v2\0junk", 15), 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4, 1993},
      {"chan*.v?", 0, (13 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 4, 1993},
      // Outside the years the word holds, its year is the nearer end; the rest stays.
      {"old.v1", 0, (0 << 9) | (6 << 5) | 30, (12 << 11) | (30 << 5) | 15, 1975},
      {"y2k.v1", 0, (20 << 9) | (1 << 5) | 1, 0, 2000},
      {"last.v1", 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 2107},
      {"far.v1", 0, (127 << 9) | (3 << 5) | 4, (10 << 11) | (0 << 5) | 0, 2150},
      {"SUB\\inner.txt", 0, (30 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 2010},
      {"nodir\\chan033.v2", kSearchBadPath, kUnset, kUnset, kNoYear},
      {"chan033.v2\\x", kSearchBadPath, kUnset, kUnset, kNoYear},
      {"missing.v2", kSearchNoFile, kUnset, kUnset, kNoYear},
      {"s.dir", kSearchNoFile, kUnset, kUnset, kNoYear},
      {"s.*", kSearchNoFile, kUnset, kUnset, kNoYear},
  };
  for (const auto& c : cases) {
    // Set anew for each case, or a value left by the case before could pass for a result.
    std::uint16_t date = kUnset, time = kUnset;
    std::int32_t year = kNoYear;
    EXPECT_EQ(find_first(f->names, c.name, date, time, year), c.err) << c.name;
    EXPECT_EQ(date, c.date) << c.name;
    EXPECT_EQ(time, c.time) << c.name;
    EXPECT_EQ(year, c.year) << c.name;
  }
}
