// The real disk's last-write times where the clock is put back or skips ahead: the stamp of a
// file names its instant, the fold included, and setting that stamp on another file gives the
// same instant, in any zone's rules.
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "platform/system/real_disk.h"
#include "support/disk_files.h"
#include "support/scratch_dir.h"
#include "support/time_zone.h"

using namespace tessaron;
using namespace tessaron::testing;

TEST(RealDiskDates, AStampNamesItsInstantWhereTheClockChangesAndInEveryYear) {
  // The instants lie on even seconds, as the packed date words keep them.
  struct Case {
    const char* zone;
    std::time_t at;
    std::vector<int> stamp;  // date, time and fold
  } cases[] = {
      // New York's clock goes back from 02:00 EDT to 01:00 EST on 5 November 2023.
      {kNewYork, utc(2023, 11, 5, 5, 30, 8), {2023, 11, 5, 1, 30, 8, 0}},  // 01:30:08 EDT
      {kNewYork, utc(2023, 11, 5, 6, 30, 8), {2023, 11, 5, 1, 30, 8, 1}},  // 01:30:08 EST
      {kNewYork, utc(2023, 11, 5, 5, 59, 58), {2023, 11, 5, 1, 59, 58, 0}},
      {kNewYork, utc(2023, 11, 5, 6, 0, 0), {2023, 11, 5, 1, 0, 0, 1}},
      // It skips from 02:00 EST to 03:00 EDT on 12 March 2023.
      {kNewYork, utc(2023, 3, 12, 6, 59, 58), {2023, 3, 12, 1, 59, 58, 0}},
      {kNewYork, utc(2023, 3, 12, 7, 0, 0), {2023, 3, 12, 3, 0, 0, 0}},
      // Berlin's goes back from 03:00 CEST to 02:00 CET on 29 October 2023 ...
      {kBerlin, utc(2023, 10, 29, 0, 30, 8), {2023, 10, 29, 2, 30, 8, 0}},  // 02:30:08 CEST
      {kBerlin, utc(2023, 10, 29, 1, 30, 8), {2023, 10, 29, 2, 30, 8, 1}},  // 02:30:08 CET
      {kBerlin, utc(2023, 10, 29, 0, 59, 58), {2023, 10, 29, 2, 59, 58, 0}},
      {kBerlin, utc(2023, 10, 29, 1, 0, 0), {2023, 10, 29, 2, 0, 0, 1}},
      // ... and skips from 02:00 CET to 03:00 CEST on 26 March 2023.
      {kBerlin, utc(2023, 3, 26, 0, 59, 58), {2023, 3, 26, 1, 59, 58, 0}},
      {kBerlin, utc(2023, 3, 26, 1, 0, 0), {2023, 3, 26, 3, 0, 0, 0}},
      // Lord Howe's goes back half an hour on 2 April 2023: 01:45 shows twice.
      {kLordHowe, utc(2023, 4, 1, 14, 45, 0), {2023, 4, 2, 1, 45, 0, 0}},
      {kLordHowe, utc(2023, 4, 1, 15, 15, 0), {2023, 4, 2, 1, 45, 0, 1}},
      // Every year the file system holds, with the year in full; west of Greenwich the first
      // instant of 1980 is still 1979 in local time.
      {kNewYork, utc(1980, 1, 1, 0, 0, 0), {1979, 12, 31, 19, 0, 0, 0}},
      {kNewYork, utc(1970, 6, 15, 16, 0, 0), {1970, 6, 15, 12, 0, 0, 0}},
      {kNewYork, utc(1960, 1, 1, 5, 0, 0), {1960, 1, 1, 0, 0, 0, 0}},
      {kNewYork, utc(2085, 6, 15, 16, 34, 56), {2085, 6, 15, 12, 34, 56, 0}},
      {kNewYork, utc(2150, 3, 4, 15, 0, 0), {2150, 3, 4, 10, 0, 0, 0}},
      {kBerlin, utc(2107, 12, 31, 23, 0, 0), {2108, 1, 1, 0, 0, 0, 0}},
      // The clock goes back on 4 November 2085 too: 01:30:08 shows twice.
      {kNewYork, utc(2085, 11, 4, 5, 30, 8), {2085, 11, 4, 1, 30, 8, 0}},
      {kNewYork, utc(2085, 11, 4, 6, 30, 8), {2085, 11, 4, 1, 30, 8, 1}},
  };
  ScratchDir dir;
  write("record.v2", "x\n");
  write("chan001.v2", "y\n");
  RealDisk disk;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.at));
    const TimeZone tz(c.zone);
    ASSERT_TRUE(set_instant("record.v2", c.at));
    const FileStamp s = disk.stat("record.v2").mtime;
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second, s.fold}), c.stamp);
    ASSERT_TRUE(set_instant("chan001.v2", 0));
    EXPECT_EQ(disk.set_mtime("chan001.v2", s), Outcome::Ok);
    EXPECT_EQ(instant_of("chan001.v2"), c.at);
  }
}

// A local time the clock skips names no instant; the file is dated all the same, an hour to
// one side or the other.
TEST(RealDiskDates, ATimeTheClockSkipsStillDatesTheFile) {
  ScratchDir dir;
  write("chan001.v2", "y\n");
  RealDisk disk;
  const TimeZone tz(kNewYork);
  EXPECT_EQ(disk.set_mtime("chan001.v2", FileStamp{2023, 3, 12, 2, 30, 0}), Outcome::Ok);
  const std::time_t t = instant_of("chan001.v2");
  EXPECT_TRUE(t == utc(2023, 3, 12, 6, 30, 0) || t == utc(2023, 3, 12, 7, 30, 0)) << t;
}

// A file system brings a time it cannot hold to one it can; the setting then says so, and a
// time it holds is set exactly.
TEST(RealDiskDates, ATimeTheFileSystemCannotHoldIsNoSuccess) {
  ScratchDir dir;
  write("chan001.v2", "y\n");
  RealDisk disk;
  const TimeZone tz("UTC0");
  for (const FileStamp& s : {FileStamp{1, 1, 1, 0, 0, 0}, FileStamp{9999, 12, 31, 23, 59, 58}}) {
    SCOPED_TRACE(s.year);
    ASSERT_TRUE(set_instant("chan001.v2", 0));
    const Outcome err = disk.set_mtime("chan001.v2", s);
    if (err.ok()) {
      EXPECT_EQ(instant_of("chan001.v2"), utc(s.year, s.month, s.day, s.hour, s.minute, s.second));
    } else {
      EXPECT_EQ(err.number(), EOVERFLOW);
    }
  }
}
