/*
 * Gives files on the fake disk a chosen stamp and checks how three routines report it: fldat as
 * "05 Mar 93" with a time, fildat as "03/05/93" with a 12- or 24-hour time, and fdatm as packed
 * date and time words. The two text routines read a name differently: fldat stops at the first
 * blank, fildat takes blanks inside the name as part of it. They also fail differently, so the
 * failure tests check the error number, the caller's texts and the screen separately.
 */
#include "calendar/file_dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::FakeRun;

// One stamp and the texts expected for it; the first two are those of fldat, the others those of
// fildat.
struct StampCase {
  FileStamp stamp;
  const char* fldat_date;
  const char* fldat_time;
  const char* fildat_date;
  // The ninth character is "a" or "p" on the 12-hour clock and a blank on the 24-hour one. Hour 14
  // becomes 02 with "p" and noon stays 12 with "p", but midnight stays 00 with "a".
  const char* time12;  // fildat with clock 12
  const char* time24;  // fildat with clock 24
};

TEST(FileDatesTest, TextsFromTheFilesStamp) {
  // The stamp's seconds are rounded down to an even number, 9 to 08 and 59 to 58. The year shows
  // its last two digits even outside 1980 to 2107: 2150 gives 50, and -44 gives 44.
  const StampCase cases[] = {
      // Seconds go in steps of two.
      {{1993, 3, 5, 14, 7, 9}, "05 Mar 93", "14:07:08", "03/05/93", "02:07:08p", "14:07:08 "},
      {{2000, 1, 1, 0, 0, 0}, "01 Jan 00", "00:00:00", "01/01/00", "00:00:00a", "00:00:00 "},
      {{1999, 12, 31, 12, 30, 59}, "31 Dec 99", "12:30:58", "12/31/99", "12:30:58p", "12:30:58 "},
      {{1980, 7, 4, 11, 59, 58}, "04 Jul 80", "11:59:58", "07/04/80", "11:59:58a", "11:59:58 "},
      {{2023, 10, 9, 23, 1, 2}, "09 Oct 23", "23:01:02", "10/09/23", "11:01:02p", "23:01:02 "},
      // Years the date word cannot hold show their own last two digits, day and time unmoved.
      {{2085, 6, 15, 12, 34, 57}, "15 Jun 85", "12:34:56", "06/15/85", "12:34:56p", "12:34:56 "},
      {{2107, 12, 31, 23, 59, 59}, "31 Dec 07", "23:59:58", "12/31/07", "11:59:58p", "23:59:58 "},
      {{2150, 3, 4, 10, 0, 1}, "04 Mar 50", "10:00:00", "03/04/50", "10:00:00a", "10:00:00 "},
      {{1979, 12, 31, 19, 0, 0}, "31 Dec 79", "19:00:00", "12/31/79", "07:00:00p", "19:00:00 "},
      {{1970, 6, 15, 12, 0, 0}, "15 Jun 70", "12:00:00", "06/15/70", "12:00:00p", "12:00:00 "},
      {{-44, 3, 15, 9, 0, 0}, "15 Mar 44", "09:00:00", "03/15/44", "09:00:00a", "09:00:00 "},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.fldat_date);
    FakeRun f;
    tessaron::Run& r = *f;
    f.disk.put("ABC.V2", "x\n", c.stamp);

    // Question marks appear in no expected text, so a character left unwritten would show in the
    // comparison.
    std::string date(9, '?'), time(8, '?');
    std::int16_t err = -1;
    fldat(r, "ABC.V2", date, time, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(date, c.fldat_date);
    EXPECT_EQ(time, c.fldat_time);

    std::string d8(8, '?'), t9(9, '?');
    // Blanks after the name do not count; the second call below passes the name without them and
    // finds the same file.
    fildat(r, "ABC.V2      ", d8, t9, 12, err);
    EXPECT_EQ(d8, c.fildat_date);
    EXPECT_EQ(t9, c.time12);
    fildat(r, "ABC.V2", d8, t9, 24, err);
    EXPECT_EQ(t9, c.time24);
    EXPECT_TRUE(f.screen().empty());
  }
}

TEST(FileDatesTest, NameIsTakenUpToItsFirstBlankOrNul) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("ABC.V2", "x\n", {1993, 3, 5, 14, 7, 9});
  // The name with a NUL needs its length of 16 spelled out, since a view made from the bare
  // literal would end at the NUL and not test the cut. The last name shows that lower case finds
  // the file as well.
  for (std::string_view name : {std::string_view("ABC.V2        "), std::string_view("ABC.V2 other words"),
                                std::string_view("ABC.V2\0junk more", 16), std::string_view("abc.v2")}) {
    std::string date(9, ' '), time(8, ' ');
    std::int16_t err = -1;
    fldat(r, name, date, time, err);
    EXPECT_EQ(err, 0) << name;
    EXPECT_EQ(date, "05 Mar 93") << name;
  }
  // Only as many characters as the texts are meant to hold are written.
  std::string date(12, '#'), time(10, '#');
  // The date text is three characters longer than the nine of a date, the time text two longer
  // than its eight; the "#" signs must survive there.
  std::int16_t err = -1;
  fldat(r, "ABC.V2", date, time, err);
  EXPECT_EQ(date, "05 Mar 93###");
  EXPECT_EQ(time, "14:07:08##");
}

TEST(FileDatesTest, FildatTakesTheWholeNameBlanksAndLongPathsIncluded) {
  // Well over 100 characters and with blanks in both the directory and the file name, so neither a
  // short name field nor a cut at a blank would find the file.
  const std::string deep = "station data/" + std::string(90, 'd') + "/ce 89146.v2";
  for (const std::string& name : {std::string("a b.v1"), std::string("a b.v1   "), deep}) {
    SCOPED_TRACE(name);
    FakeRun f;
    tessaron::Run& r = *f;
    f.disk.put("a.v1", "x\n", {2001, 1, 1, 1, 1, 0});  // what the name up to its blank would find
    // Stored without the trailing blanks that one of the names carries, as fildat must drop those
    // but keep the inner ones.
    f.disk.put(std::string(trimmed(name)), "x\n", {1993, 3, 5, 14, 7, 9});
    std::string date(8, '?'), time(9, '?');
    std::int16_t err = -1;
    fildat(r, name, date, time, 24, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(date, "03/05/93");
    EXPECT_EQ(time, "14:07:08 ");
    EXPECT_TRUE(f.screen().empty());
  }
}

TEST(FileDatesTest, FailedSearchIsShownAndLeavesTheTemplates) {
  struct Case {
    std::string name;
    std::int16_t err;
    std::vector<std::string> screen;
  };
  const std::string long_name = "dir/" + std::string(60, 'n');
  // The message shows the name right-justified in 55 columns, hence 48 blanks before the 7
  // characters of NOPE.V2 and 43 before the 12 of nodir/ABC.V2. Error 18 is a missing file in an
  // existing directory, error 3 a missing directory.
  const Case cases[] = {
      {"NOPE.V2",
       18,
       {"", "FLDAT$: " + std::string(48, ' ') + "NOPE.V2 - DOES NOT EXIST",
        "  File Not Found In Directory (Error = 18)"}},
      {"nodir/ABC.V2",
       3,
       {"", "FLDAT$: " + std::string(43, ' ') + "nodir/ABC.V2 - DOES NOT EXIST",
        "  Invalid Directory Path (Error = 3)"}},
      // A name longer than the field is cut to its first 55 characters.
      {long_name,
       3,
       {"", "FLDAT$: " + long_name.substr(0, 55) + " - DOES NOT EXIST", "  Invalid Directory Path (Error = 3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun f;
    tessaron::Run& r = *f;
    f.disk.put("ABC.V2", "x\n", {1993, 3, 5, 14, 7, 9});
    std::string date(9, '?'), time(8, '?');
    std::int16_t err = 0;
    fldat(r, c.name, date, time, err);
    EXPECT_EQ(err, c.err);
    // A failed search still overwrites the question marks, with a blank date and a time holding
    // just its colons.
    EXPECT_EQ(date, "         ");
    EXPECT_EQ(time, "  :  :  ");
    EXPECT_EQ(f.screen(), c.screen);
  }
}

TEST(FileDatesTest, FildatFailures) {
  FakeRun f;
  tessaron::Run& r = *f;
  // With a report unit named, fildat's own messages also reach Tessaron.log. The FLDAT$ lines
  // appear on the screen alone, which the two expected texts at the end tell apart.
  testing::designate_report(r);
  f.disk.put("ABC.V2", "x\n", {1993, 3, 5, 14, 7, 9});
  f.disk.mkdir("SUBDIR");
  std::int16_t err = 0;

  // Texts too short: both are blanked.
  std::string d7(7, '?'), t9(9, '?');
  // One text too short is enough to blank both, though the nine characters of t9 would have held a
  // time.
  fildat(r, "ABC.V2", d7, t9, 24, err);
  EXPECT_EQ(d7, std::string(7, ' '));
  EXPECT_EQ(t9, std::string(9, ' '));
  std::string d8(8, '?'), t8(8, '?');
  fildat(r, "ABC.V2", d8, t8, 24, err);
  EXPECT_EQ(d8, std::string(8, ' '));

  // A missing file leaves the texts as they were.
  std::string date(8, '?'), time(9, '?');
  fildat(r, "NOPE.V2", date, time, 24, err);
  EXPECT_EQ(date, "????????");
  EXPECT_EQ(time, "?????????");

  // A directory exists but is no ordinary file: the search fails and no month is recognised.
  std::string d10(10, '?');
  // The padded name has 12 characters, so 43 blanks fill the field of 55 in the message. With no
  // month recognised, 13 stands in the month's place, and the empty time still gets its "a".
  fildat(r, "SUBDIR      ", d10, time, 12, err);  // shown as passed, blank padded
  EXPECT_EQ(err, 18);
  EXPECT_EQ(d10, "13/  /    ");
  EXPECT_EQ(time, "  :  :  a");

  const std::vector<std::string> expected = {
      "*fileDate/or fileTime < 8/or 9 chrs in fildat",
      "*fileDate/or fileTime < 8/or 9 chrs in fildat",
      "In fildat, file doesn't exist: NOPE.V2",
      "",
      "FLDAT$: " + std::string(43, ' ') + "SUBDIR       - DOES NOT EXIST",
      "  File Not Found In Directory (Error = 18)",
      "*Err in fildat, mon>12*",
  };
  EXPECT_EQ(f.screen(), expected);
  // Closes the report unit before the file's content is compared.
  r.files.close(20);
  EXPECT_EQ(f.disk.content("Tessaron.log"),
            "*fileDate/or fileTime < 8/or 9 chrs in fildat\n*fileDate/or fileTime < 8/or 9 chrs in fildat\n"
            "In fildat, file doesn't exist: NOPE.V2\n*Err in fildat, mon>12*\n");
}

TEST(FileDatesTest, LongerDateTextIsPaddedToItsEnd) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("ABC.V2", "x\n", {1993, 3, 5, 14, 7, 9});
  // The two texts are treated differently: the date is padded with blanks to its full 12
  // characters, while the time is written in its first nine and the last two keep their question
  // marks.
  std::string date(12, '?'), time(11, '?');
  std::int16_t err = -1;
  fildat(r, "ABC.V2", date, time, 24, err);
  EXPECT_EQ(date, "03/05/93    ");
  EXPECT_EQ(time, "14:07:08 ??");
}

TEST(FileDatesTest, FdatmGivesThePackedWords) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("ABC.V2", "x\n", {1993, 3, 5, 14, 7, 9});
  std::uint16_t date = 7, time = 9;
  std::int16_t err = -1;
  fdatm(r, std::string_view("ABC.V2\0", 7), date, time, err);
  EXPECT_EQ(err, 0);
  // The date word holds the years since 1980 from bit 9, the month from bit 5 and the day below:
  // 1993 gives 13. In the time word the seconds are halved, 9 to 4.
  EXPECT_EQ(date, (13 << 9) | (3 << 5) | 5);
  EXPECT_EQ(time, (14 << 11) | (7 << 5) | 4);
  date = 7;
  time = 9;
  // After a failure both words keep the caller's 7 and 9, unlike the texts of fldat, which are
  // overwritten.
  fdatm(r, "NOPE.V2", date, time, err);
  EXPECT_EQ(err, 18);
  EXPECT_EQ(date, 7);
  EXPECT_EQ(time, 9);

  // The year in full, beside words that hold 1980 to 2107 only.
  f.disk.put("FAR.V2", "x\n", {2150, 3, 4, 10, 0, 1});
  std::int32_t year = 0;
  fdatm(r, "FAR.V2", date, time, year, err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(year, 2150);
  // The word's year stops at 127, that is 2107, while month and day stay right; only the separate
  // year argument tells 2150.
  EXPECT_EQ(date, (127 << 9) | (3 << 5) | 4);
  year = 5;
  fdatm(r, "NOPE.V2", date, time, year, err);
  EXPECT_EQ(year, 5);
}

}  // namespace
}  // namespace tessaron
