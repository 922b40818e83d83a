/*
 * Checks local_time, which turns a GMT or clock time into local standard or daylight time, in
 * place. The zone comes from the latitude and longitude, or, as the tests with latitude 91 show,
 * from TimeZone.PC on drive C. The file's values and the trace flag are kept in the run, so a
 * second call in one FakeRun tests what is remembered, while table cases each get a fresh one.
 * Expected times can be followed by hand: add the zone's shift to the input, then one hour for
 * daylight time if the input was GMT.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/local_time.h"
#include "platform/text/text.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

namespace {

// A time-zone file: the clock's zone in columns 20-24 of line 1; the hour shift in columns 5-7,
// the minute shift in 9-10 and the zone letter in 13 of line 2.
std::string zone_file(const char* clock_zone, const char* hr, const char* mn, char letter) {
  // hr must have three characters and mn two, since the fields are found by column: a shorter text
  // would pull the zone letter out of column 13.
  return std::string("PC clock time zone:") + clock_zone + "\nStd " + hr + " " + mn + "  " + letter + " zone\n";
}

// Drive C is mapped to /tz on the fake disk, so the name c:\TimeZone.PC leads to this file. It
// must be in place before the run's first conversion that uses it.
void put_zone_file(FakeRun& f, const std::string& content) {
  f.platform.settings.drives['C'] = "/tz";
  f.disk.put("/tz/TimeZone.PC", content);
}

struct Time {
  std::int32_t d, m, y, h, mi;
  bool operator==(const Time&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Time& t) {
  return os << t.d << "/" << t.m << "/" << t.y << " " << t.h << ":" << t.mi;
}

// What one call leaves behind: its return code, the converted time and the zone name.
struct Result {
  std::int32_t rc;
  Time t;
  std::string zone;
};

// t is a copy that local_time overwrites, so the caller's input stays intact for failure messages.
// The zone comes back without trailing blanks, and a test of its padding must call local_time
// itself.
Result convert(FakeRun& f, float lat, float lon, Time t, const char* zone_in) {
  std::string zone = zone_in;
  const std::int32_t rc = local_time(*f, lat, lon, t.d, t.m, t.y, t.h, t.mi, zone);
  return {rc, t, std::string(trimmed(zone))};
}

}  // namespace

// Pacific time on 4 July: 20:00 GMT less 8 hours is 12:00, and the daylight hour makes it 13:00
// PDT. With 4:10 GMT on 1 July in the east, 5 hours back gives 23:10 on 30 June, and the daylight
// hour returns to 0:10 on 1 July. Latitude 90.5 brings a message, yet the time is still shifted to
// PST.
TEST(LocalTime, ZoneFromPosition) {
  struct Case {
    float lat, lon;
    Time in;
    const char* zone_in;
    Time out;
    const char* zone;
    const char* message;  // logged on the way, or empty
  } cases[] = {
      {34, -118, {1, 1, 1995, 2, 30}, "GMT", {31, 12, 1994, 18, 30}, "PST", ""},
      {34, -118, {4, 7, 1995, 20, 0}, "GMT", {4, 7, 1995, 13, 0}, "PDT", ""},
      {40, -75, {31, 12, 1995, 23, 30}, "GMT", {31, 12, 1995, 18, 30}, "EST", ""},
      {40, -75, {1, 3, 1996, 3, 0}, "GMT", {29, 2, 1996, 22, 0}, "EST", ""},
      {40, -95, {15, 1, 1995, 12, 0}, "GMT", {15, 1, 1995, 6, 0}, "CST", ""},
      {40, -105, {4, 7, 1995, 12, 0}, "GMT", {4, 7, 1995, 6, 0}, "MDT", ""},
      {20, -155, {4, 7, 1995, 20, 0}, "GMT", {4, 7, 1995, 10, 0}, "HST", ""},
      {61, -150, {4, 7, 1995, 20, 0}, "GMT", {4, 7, 1995, 12, 0}, "ADT", ""},
      {61, -150, {15, 1, 1995, 20, 0}, "GMT", {15, 1, 1995, 11, 0}, "AST", ""},
      {45, 10, {4, 7, 1995, 20, 0}, "GMT", {4, 7, 1995, 20, 0}, "Unk", ""},
      // West of -130 a latitude of exactly 48, or of 0 or below, is an unknown position.
      {48, -150, {4, 7, 1995, 20, 0}, "GMT", {4, 7, 1995, 20, 0}, "Unk", ""},
      {0, -150, {4, 7, 1995, 20, 0}, "GMT", {4, 7, 1995, 20, 0}, "Unk", ""},
      // The shift takes the date back a day and the daylight hour, reaching midnight, forward again.
      {40, -75, {1, 7, 1995, 4, 10}, "GMT", {1, 7, 1995, 0, 10}, "EDT", ""},
      {40, -75, {1, 7, 1995, 3, 59}, "GMT", {30, 6, 1995, 23, 59}, "EDT", ""},
      // A clock time is shifted as GMT but already includes the daylight hour.
      {34, -118, {4, 7, 1995, 20, 0}, "Local", {4, 7, 1995, 12, 0}, "PDT", "*In local_time, timeZone not GMT"},
      {90.5F, -118, {15, 1, 1995, 20, 0}, "GMT", {15, 1, 1995, 12, 0}, "PST", "*In local_time: lat,lon args bad"},
  };
  for (const auto& c : cases) {
    FakeRun f;
    const Result res = convert(f, c.lat, c.lon, c.in, c.zone_in);
    EXPECT_EQ(res.rc, 0);
    EXPECT_EQ(res.t, c.out) << c.lat << "," << c.lon << " " << c.in;
    EXPECT_EQ(res.zone, c.zone) << c.lat << "," << c.lon << " " << c.in;
    // An empty message means that none is checked for, not that the screen must be empty.
    if (*c.message) {
      EXPECT_TRUE(f.shown(c.message)) << c.message;
    }
  }
}

// The first call shifts by 8 hours; had that shift been kept, the second would give 4:00 and not
// the unchanged 12:00.
TEST(LocalTime, UnknownPositionNeverKeepsTheLastShift) {
  FakeRun f;
  convert(f, 34, -118, {15, 1, 1995, 12, 0}, "GMT");
  const Result res = convert(f, 48, -150, {15, 1, 1995, 12, 0}, "GMT");
  EXPECT_EQ(res.t, (Time{15, 1, 1995, 12, 0}));
  EXPECT_EQ(res.zone, "Unk");
}

// With a GMT clock, a clock time gets the zone's shift but no daylight hour, though the zone is
// still named PDT: 12:00 becomes 4:00, against 5:00 for a GMT input. A minute shift follows the
// sign of the hour field, so -3 and 30 take 12:10 to 8:40. The sign counts even before a zero: "
// -0" and 30 give 11:40. Minutes that reach 60 carry over, 12:45 plus 5:15 making 18:00.
TEST(LocalTime, ZoneFromTheTimeZoneFile) {
  const std::string gmt_pacific = zone_file("GMT", "-08", "00", 'P');
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    Time in;
    const char* zone_in;
    Time out;
    const char* zone;
  } cases[] = {
      {"GMT clock, GMT time, winter", gmt_pacific, {15, 1, 1995, 12, 0}, "GMT", {15, 1, 1995, 4, 0}, "PST"},
      {"GMT clock, GMT time, summer", gmt_pacific, {4, 7, 1995, 12, 0}, "GMT", {4, 7, 1995, 5, 0}, "PDT"},
      {"GMT clock, clock time, winter", gmt_pacific, {15, 1, 1995, 12, 0}, "Local", {15, 1, 1995, 4, 0}, "PST"},
      {"GMT clock, clock time, summer", gmt_pacific, {4, 7, 1995, 12, 0}, "Local", {4, 7, 1995, 4, 0}, "PDT"},
      {"GMT clock, day back", gmt_pacific, {1, 1, 1995, 2, 30}, "GMT", {31, 12, 1994, 18, 30}, "PST"},
      {"no file, clock time, winter", "", {15, 1, 1995, 12, 0}, "Local", {15, 1, 1995, 12, 0}, "PST"},
      {"no file, clock time, summer", "", {4, 7, 1995, 12, 0}, "Loc", {4, 7, 1995, 12, 0}, "PDT"},
      {"local clock, clock time",
       zone_file("Local", " -5", "00", 'E'),
       {4, 7, 1995, 12, 0},
       "Local",
       {4, 7, 1995, 12, 0},
       "EDT"},
      {"minute shift takes the hour's sign",
       zone_file("GMT", " -3", "30", 'N'),
       {15, 1, 1995, 12, 10},
       "GMT",
       {15, 1, 1995, 8, 40},
       "NST"},
      {"minute 45 + 15", zone_file("GMT", "  5", "15", 'X'), {15, 1, 1995, 12, 45}, "GMT", {15, 1, 1995, 18, 0}, "XST"},
      {"half an hour behind",
       zone_file("GMT", " -0", "30", 'Y'),
       {15, 1, 1995, 12, 10},
       "GMT",
       {15, 1, 1995, 11, 40},
       "YST"},
      {"Hawaii never daylight",
       zone_file("GMT", "-10", "00", 'H'),
       {4, 7, 1995, 12, 0},
       "GMT",
       {4, 7, 1995, 2, 0},
       "HST"},
  };
  for (const auto& c : cases) {
    FakeRun f;
    if (!c.file.empty()) put_zone_file(f, c.file);
    // Latitude 91 lies outside the range of a position and makes the zone file decide.
    const Result res = convert(f, 91, 0, c.in, c.zone_in);
    EXPECT_EQ(res.rc, 0) << c.what;
    EXPECT_EQ(res.t, c.out) << c.what;
    EXPECT_EQ(res.zone, c.zone) << c.what;
  }
}

TEST(LocalTime, TimeZoneFileIsReadOnceARun) {
  FakeRun f;
  put_zone_file(f, zone_file("GMT", "-08", "00", 'P'));
  convert(f, 91, 0, {15, 1, 1995, 12, 0}, "GMT");
  // The changed file would give 7:00 EST; the answer of 4:00 PST shows that the values of the
  // first reading are still used.
  f.disk.put("/tz/TimeZone.PC", zone_file("GMT", " -5", "00", 'E'));
  const Result res = convert(f, 91, 0, {15, 1, 1995, 12, 0}, "GMT");
  EXPECT_EQ(res.t.h, 4);
  EXPECT_EQ(res.zone, "PST");
  EXPECT_FALSE(f->files.is_open_name("c:\\TimeZone.PC"));
}

// A file that cannot be opened or read counts as a missing one: the clock keeps local Pacific
// time and nothing is shifted.
TEST(LocalTime, UnreadableTimeZoneFile) {
  struct Case {
    const char* what;
    std::string file;  // empty: a directory in the file's place
    const char* message;
  } cases[] = {
      {"cannot be opened", "", "*In local_time: Err opening c:\\timeZone.pc"},
      {"one line only", "PC clock time zone:GMT\n", "*In local_time, c:\\timeZone..pc read err; assume local time"},
      {"bad hour field", zone_file("GMT", "-0x", "00", 'E'),
       "*In local_time, c:\\timeZone..pc read err; assume local time"},
  };
  for (const auto& c : cases) {
    FakeRun f;
    f.platform.settings.drives['C'] = "/tz";
    if (c.file.empty()) {
      // A directory under the file's name exists but cannot be opened as a file, which differs
      // from there being no file.
      f.disk.mkdir("/tz/TimeZone.PC");
    } else {
      f.disk.put("/tz/TimeZone.PC", c.file);
    }
    const Result res = convert(f, 91, 0, {15, 1, 1995, 12, 0}, "GMT");
    // Even a GMT input stays at 12:00 here. The bad hour case names zone E in its file, yet PST is
    // expected, so nothing from a file with a read error is used.
    EXPECT_EQ(res.t, (Time{15, 1, 1995, 12, 0})) << c.what;
    EXPECT_EQ(res.zone, "PST") << c.what;
    EXPECT_TRUE(f.shown(c.message)) << c.what;
    // The attempt is not repeated.
    f.con.lines.clear();
    // The screen was cleared just before, so a message found now could only come from a second
    // attempt.
    convert(f, 91, 0, {15, 1, 1995, 12, 0}, "GMT");
    EXPECT_FALSE(f.shown(c.message)) << c.what;
  }
}

// The time is left as it is, but the letter of the second line still counts: the zone is EST and
// not the PST of a run without a usable file.
TEST(LocalTime, ClockZoneThatIsNeitherGmtNorLocal) {
  FakeRun f;
  put_zone_file(f, zone_file("EST", " -5", "00", 'E'));
  const Result res = convert(f, 91, 0, {15, 1, 1995, 12, 0}, "Local");
  EXPECT_EQ(res.t, (Time{15, 1, 1995, 12, 0}));
  EXPECT_EQ(res.zone, "EST");
  EXPECT_TRUE(f.shown("*In local_time, c:\\timeZone.pc time zone err; assume local time"));
}

// A day, month or year below 1 is refused, and so is a zone text other than GMT or the clock's
// "Local" or "Loc". Capitals matter, as "LOC" shows.
TEST(LocalTime, RefusedInput) {
  struct Case {
    Time in;
    const char* zone_in;
    const char* input_line;
  } cases[] = {
      {{0, 1, 1995, 12, 0}, "GMT", "input:GMT            0           1        1995"},
      {{1, 0, 1995, 12, 0}, "GMT", "input:GMT            1           0        1995"},
      {{1, 1, 0, 12, 0}, "GMT", "input:GMT            1           1           0"},
      {{1, 1, 1995, 12, 0}, "EST", "input:EST            1           1        1995"},
      {{1, 1, 1995, 12, 0}, "LOC", "input:LOC            1           1        1995"},
  };
  for (const auto& c : cases) {
    // Both ways to a zone are tried, by position and by file, as the input must be refused on
    // either.
    for (float lat : {34.0F, 91.0F}) {
      FakeRun f;
      std::string zone = std::string(c.zone_in) + "  ";
      Time t = c.in;
      float lon = -118;
      EXPECT_EQ(local_time(*f, lat, lon, t.d, t.m, t.y, t.h, t.mi, zone), -1);
      // A refused call changes the zone alone; "Unk" is filled with blanks to the caller's five
      // characters.
      EXPECT_EQ(t, c.in);
      EXPECT_EQ(zone, "Unk  ");
      EXPECT_TRUE(f.shown("*In local_time: Bad incoming time"));
      EXPECT_TRUE(f.shown(c.input_line)) << c.input_line;
    }
  }
}

// Hour 25 is taken as hour 1 of the same day, without moving on to the 16th: 1:00 GMT on 15
// January less 8 hours is 17:00 on the 14th, hence the day change of -1 in the trace.
TEST(LocalTime, HourOf24OrMoreAsksForTheTraceForTheRestOfTheRun) {
  FakeRun f;
  std::string zone = "GMT";
  float lat = 34, lon = -118;
  std::int32_t d = 15, m = 1, y = 1995, h = 25, mi = 0;
  local_time(*f, lat, lon, d, m, y, h, mi, zone);
  EXPECT_EQ(h, 17);
  EXPECT_EQ(d, 14);
  EXPECT_EQ(zone, "PST");
  const std::vector<std::string> want = {
      "   >>Entering local_time: lat,lon, yr,mon,day, hr,zone=  34.00-118.00 1995  1 15  1, \"GMT\"",
      "timZone,loclHrStd,dayChng=P_T         17          -1",
      "   <<Leaving local_time: Local Hr,Mn,Mo/Dy/Yr= 17  0  1 14 1995 PST",
      "                           GMT Hr,Mn,Mo/Dy/Yr=  1  0  1 15 1995",
  };
  EXPECT_EQ(f.screen(), want);

  // Later calls keep tracing; a call without shift has no GMT line.
  f.con.lines.clear();
  lon = 10;
  zone = "GMT";
  h = 3;
  // Hour 3 is in range and would not ask for the trace, so these lines come from the flag the
  // first call set. Longitude 10 gives no zone, hence no shift.
  local_time(*f, lat, lon, d, m, y, h, mi, zone);
  const std::vector<std::string> later = {
      "timZone,loclHrStd,dayChng=Unk          3           0",
      "   <<Leaving local_time: Local Hr,Mn,Mo/Dy/Yr=  3  0  1 14 1995 Unk",
  };
  EXPECT_EQ(f.screen(), later);
}

// Hour 36 turns the trace on and counts as 12. The zone file puts the clock on GMT, so even a
// "Loc" time is shifted by -8, to 4.
TEST(LocalTime, TraceShowsTheFileValues) {
  FakeRun f;
  put_zone_file(f, zone_file("GMT", "-08", "00", 'P'));
  std::string zone = "Loc";
  float lat = 91, lon = 0;
  std::int32_t d = 15, m = 1, y = 1995, h = 36, mi = 0;
  local_time(*f, lat, lon, d, m, y, h, mi, zone);
  EXPECT_EQ(h, 4);
  EXPECT_TRUE(f.shown("PcTimZone,timeZone, nHr&minShift=GMT  ,P_T         -8           0"));
}
