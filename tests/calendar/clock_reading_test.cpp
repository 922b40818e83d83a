/*
 * Sets the fake clock, reads it through system_time or system_time_local, and checks the time
 * returned, the screen and the file time_err. What a reading gives depends on the one before it in
 * the same run, so the order of calls within a test matters, and a new FakeRun starts with no
 * previous reading. The local tests carry the reading on through the time-zone conversion, without
 * and with a zone file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/clock_reading.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

namespace {

// The fields stand day first, so {15, 3, 1995, ...} is 15 March; DateTime takes the year first,
// and read_at reorders them.
struct Reading {
  std::int32_t d, m, y, h, mi, s, hu;
  bool operator==(const Reading&) const = default;
};

// Prints month before day, unlike the order of the fields, so a failure message reads like the
// dates in time_err.
std::ostream& operator<<(std::ostream& os, const Reading& t) {
  return os << t.m << "/" << t.d << "/" << t.y << " " << t.h << ":" << t.mi << ":" << t.s << "." << t.hu;
}

// The result is what system_time answers, which differs from the time set when a reading is
// diagnosed.
Reading read_at(FakeRun& f, Reading at) {
  f.clock.t = DateTime{at.y, at.m, at.d, at.h, at.mi, at.s, at.hu};
  Reading out{};
  system_time(*f, out.d, out.m, out.y, out.h, out.mi, out.s, out.hu);
  return out;
}

}  // namespace

TEST(SystemTime, DayChangesWithoutDiagnosis) {
  struct Case {
    Reading before, after;
    // True where the day moves by more than one: 5 to 7 March, or 27 March to 1 April. A step such
    // as 28 February to 1 March 1995 counts as one day.
    bool far;  // "Day chng >1"
  } cases[] = {
      {{15, 3, 1995, 10, 0, 0, 0}, {15, 3, 1995, 23, 30, 0, 0}, false},
      {{15, 3, 1995, 23, 59, 59, 0}, {16, 3, 1995, 0, 0, 1, 0}, false},
      {{31, 1, 1995, 23, 59, 0, 0}, {1, 2, 1995, 0, 1, 0, 0}, false},
      {{30, 4, 1995, 23, 59, 0, 0}, {1, 5, 1995, 0, 1, 0, 0}, false},
      {{29, 2, 1996, 23, 59, 0, 0}, {1, 3, 1996, 0, 1, 0, 0}, false},
      {{28, 2, 1995, 23, 59, 0, 0}, {1, 3, 1995, 0, 1, 0, 0}, false},
      {{5, 3, 1995, 12, 0, 0, 0}, {7, 3, 1995, 12, 0, 0, 0}, true},
      {{27, 3, 1995, 12, 0, 0, 0}, {1, 4, 1995, 12, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    // A run of its own for each case, or the last reading of one case would be compared with the
    // first of the next.
    FakeRun f;
    EXPECT_EQ(read_at(f, c.before), c.before);
    EXPECT_EQ(read_at(f, c.after), c.after);
    EXPECT_EQ(f.shown("Day chng >1"), c.far) << c.before << " -> " << c.after;
    EXPECT_FALSE(f.disk.has("time_err")) << c.before << " -> " << c.after;
  }
}

TEST(SystemTime, FirstCallMakesNoComparison) {
  FakeRun f;
  read_at(f, {16, 3, 1995, 23, 0, 0, 0});
  EXPECT_TRUE(f.screen().empty());
  EXPECT_FALSE(f.disk.has("time_err"));
}

// A new day that still reads hour 23 is written down in "time_err" (after what it held) with
// the re-read time, and the previous day comes back.
TEST(SystemTime, NewDayAtHour23IsDiagnosed) {
  FakeRun f;
  f.disk.put("time_err", "earlier\n");
  read_at(f, {15, 3, 1995, 23, 59, 59, 98});
  // The fake clock now gains 7 hundredths between readings, so the re-read time in the file,
  // 23:00:00.07, can be told from the suspect one, 23:00:00.00.
  f.clock.step_hund = 7;
  // Only the date goes back to the 15th; the time of day stays that of the new reading, not
  // 23:59:59.98.
  EXPECT_EQ(read_at(f, {16, 3, 1995, 23, 0, 0, 0}), (Reading{15, 3, 1995, 23, 0, 0, 0}));
  EXPECT_EQ(f.disk.content("time_err"),
            "earlier\n"
            "\n"
            "*Error in system_time, new day, but hr still 23. Last call, this are:\n"
            "     03/15/95 23:59:59.98\n"
            "     03/16/95 23:00:00.00\n"
            "     Re-call of gettim yields: 23:00:00.07\n");
  EXPECT_FALSE(f->files.is_open(f->clock_reading.err_lu));

  // A second diagnosis in the run goes on the same unit and after the first.
  const std::int32_t lu = f->clock_reading.err_lu;
  // With the clock standing still again, the hundredths 1 and 2 set below reach the file
  // unchanged. The reading at hour 0 is an ordinary new day and becomes the previous reading of
  // the second diagnosis.
  f.clock.step_hund = 0;
  read_at(f, {16, 3, 1995, 0, 0, 0, 1});
  read_at(f, {17, 3, 1995, 23, 0, 0, 2});
  EXPECT_EQ(f->clock_reading.err_lu, lu);
  const std::string all = f.disk.content("time_err");
  EXPECT_NE(all.find("     03/16/95 00:00:00.01\n     03/17/95 23:00:00.02\n"), std::string::npos);
}

// Back across the end of a month or a year, the previous reading's month and year come too.
TEST(SystemTime, DiagnosisAcrossMonthEndGivesARealDate) {
  struct Case {
    Reading before, after, want;
  } cases[] = {
      {{31, 3, 1995, 23, 59, 0, 0}, {1, 4, 1995, 23, 0, 0, 0}, {31, 3, 1995, 23, 0, 0, 0}},
      {{31, 12, 1995, 23, 59, 0, 0}, {1, 1, 1996, 23, 0, 0, 0}, {31, 12, 1995, 23, 0, 0, 0}},
      {{28, 2, 1995, 23, 59, 0, 0}, {1, 3, 1995, 23, 0, 0, 0}, {28, 2, 1995, 23, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    FakeRun f;
    read_at(f, c.before);
    EXPECT_EQ(read_at(f, c.after), c.want) << c.after;
    EXPECT_TRUE(f.disk.has("time_err"));
  }
}

TEST(SystemTimeLocal, ClockThroughTheTimeZoneFile) {
  FakeRun f;
  f.clock.t = DateTime{1995, 7, 4, 12, 30, 15, 50};
  std::int32_t d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0, hu = 0;
  std::string zone = "Loc";
  // No zone file exists in this run, so the clock is taken as local Pacific time: 12:30 is not
  // shifted, and July makes the zone PDT.
  system_time_local(*f, d, m, y, h, mi, s, hu, zone, 0);
  EXPECT_EQ((Reading{d, m, y, h, mi, s, hu}), (Reading{4, 7, 1995, 12, 30, 15, 50}));
  EXPECT_EQ(zone, "PDT");
  EXPECT_TRUE(f.screen().empty());

  FakeRun g;
  g.platform.settings.drives['C'] = "/tz";
  // Now the clock runs on GMT, eight hours ahead of the zone: 02:30 on 1 January 1995 becomes
  // 18:30 on 31 December 1994.
  g.disk.put("/tz/TimeZone.PC", "PC clock time zone:GMT\nStd -08 00  P\n");
  g.clock.t = DateTime{1995, 1, 1, 2, 30, 15, 50};
  zone = "Loc";
  system_time_local(*g, d, m, y, h, mi, s, hu, zone, 0);
  EXPECT_EQ((Reading{d, m, y, h, mi, s, hu}), (Reading{31, 12, 1994, 18, 30, 15, 50}));
  EXPECT_EQ(zone, "PST");
}

// The last argument is the trace level, 1 here and 0 in the test above. It also sets the trace
// flag of local_time, which stays set in the run after the call.
TEST(SystemTimeLocal, TraceLevelTurnsOnTheConversionTrace) {
  FakeRun f;
  f.clock.t = DateTime{1995, 7, 4, 12, 30, 0, 0};
  std::int32_t d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0, hu = 0;
  std::string zone = "Loc";
  system_time_local(*f, d, m, y, h, mi, s, hu, zone, 1);
  EXPECT_EQ(h, 12);
  ASSERT_GE(f.screen().size(), 3u);
  EXPECT_EQ(f.screen().front(), ">>In system_time_local..");
  EXPECT_EQ(f.screen()[1].rfind("   >>Entering local_time:", 0), 0u);
  EXPECT_EQ(f.screen().back(), "<<Leaving system_time_local");
  EXPECT_TRUE(f->local_time.trace);
}
