/*
 * Checks the day count of nRataDie, in which 1 January of year 1 is day 1 and a Monday, and its
 * inverse invRataDie. Known dates fix single values, and a walk through 9999 years then ties both
 * directions together. The other tests cover dates past the end of a month or year, the length of
 * the weekday text, and input below 1, which nRataDie answers with -1 and a message but invRataDie
 * with a stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "calendar/day_numbers.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using tessaron::testing::stop_text;

namespace {

// For tests that need the number alone; the weekday and its name are dropped.
std::int32_t rd(Run& r, std::int32_t d, std::int32_t m, std::int32_t y) {
  std::int32_t w = 0;
  std::string name(9, ' ');
  return nRataDie(r, d, m, y, w, name);
}

}  // namespace

// Weekdays run from 1 for Monday to 7 for Sunday, as (number - 1) % 7 + 1: 728385 is a multiple of
// 7 and so a Sunday, while 730120 leaves 6, a Saturday.
TEST(DayNumbers, KnownDaysAndWeekdays) {
  struct Case {
    int d, m, y, num, wk;
    const char* name;
  } cases[] = {{1, 1, 1, 1, 1, "Monday   "},         {1, 1, 1970, 719163, 4, "Thursday "},
               {1, 1, 2000, 730120, 6, "Saturday "}, {31, 12, 1999, 730119, 5, "Friday   "},
               {4, 7, 1995, 728478, 2, "Tuesday  "}, {2, 4, 1995, 728385, 7, "Sunday   "},
               {3, 1, 2024, 738888, 3, "Wednesday"}};
  for (const auto& c : cases) {
    FakeRun f;
    std::int32_t w = 0;
    std::string name(9, '?');
    EXPECT_EQ(nRataDie(*f, c.d, c.m, c.y, w, name), c.num) << c.d << "/" << c.m << "/" << c.y;
    EXPECT_EQ(w, c.wk) << c.y;
    EXPECT_EQ(name, c.name) << c.y;
  }
}

// The length of the caller's text is kept: six characters cut the name, twelve are filled up with
// blanks.
TEST(DayNumbers, NameIsCutOrPaddedToTheCallersText) {
  FakeRun f;
  std::int32_t w = 0;
  std::string six(6, '?'), twelve(12, '?');
  nRataDie(*f, 1, 1, 2000, w, six);
  nRataDie(*f, 1, 1, 2000, w, twelve);
  EXPECT_EQ(six, "Saturd");
  EXPECT_EQ(twelve, "Saturday    ");
}

TEST(DayNumbers, MonthsAndDaysRunOn) {
  FakeRun f;
  tessaron::Run& r = *f;
  EXPECT_EQ(rd(r, 1, 13, 1999), rd(r, 1, 1, 2000));
  EXPECT_EQ(rd(r, 1, 14, 1999), rd(r, 1, 2, 2000));
  EXPECT_EQ(rd(r, 29, 2, 2023), rd(r, 1, 3, 2023));
  EXPECT_EQ(rd(r, 32, 1, 2023), rd(r, 1, 2, 2023));
  // 1900 is no leap year, so 1 March follows 28 February directly; 2000 is one, and 29 February
  // lies between.
  EXPECT_EQ(rd(r, 1, 3, 1900) - rd(r, 28, 2, 1900), 1);
  EXPECT_EQ(rd(r, 1, 3, 2000) - rd(r, 28, 2, 2000), 2);
  EXPECT_TRUE(f.screen().empty());
}

TEST(DayNumbers, DateBelowOneIsReportedAndLeavesTheWeekday) {
  for (auto [d, m, y] : {std::array{0, 5, 1990}, std::array{1, 0, 1990}, std::array{1, 1, 0}}) {
    FakeRun f;
    // 99 is no weekday number, so finding it afterwards shows that the refused call wrote nothing.
    std::int32_t w = 99;
    std::string name = "unchanged";
    EXPECT_EQ(nRataDie(*f, d, m, y, w, name), -1);
    EXPECT_EQ(w, 99);
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(f.shown("*In RataDie: day, mon or yr <1"));
  }
  FakeRun f;
  std::int32_t w = 0;
  std::string name(9, ' ');
  nRataDie(*f, 0, 5, 1990, w, name);
  EXPECT_TRUE(f.shown("day,mon,yr:          0           5        1990"));
}

TEST(DayNumbers, InverseGivesTheDateAndWeekday) {
  FakeRun f;
  std::int32_t d = 0, m = 0, y = 0, w = 0;
  std::string name(9, ' ');
  EXPECT_EQ(invRataDie(*f, 730120, d, m, y, w, name), 0);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(name, "Saturday ");
}

// Every day from 1 January of year 1 to 31 December 9999 has the number after the one before it,
// and comes back unchanged from its number.
TEST(DayNumbers, EveryDateComesBackFromItsNumber) {
  FakeRun f;
  tessaron::Run& r = *f;
  const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Counts the days independently of the code under test, so that an error which nRataDie and
  // invRataDie share would still show.
  std::int32_t expect = 0;
  std::int32_t w = 0, d = 0, m = 0, y = 0;
  std::string name(9, ' ');
  for (std::int32_t yr = 1; yr <= 9999; ++yr) {
    const bool leap = (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0;
    for (std::int32_t mon = 1; mon <= 12; ++mon) {
      const int n = len[mon - 1] + (mon == 2 && leap ? 1 : 0);
      for (std::int32_t day = 1; day <= n; ++day) {
        ++expect;
        const std::int32_t num = nRataDie(r, day, mon, yr, w, name);
        invRataDie(r, num, d, m, y, w, name);
        if (num != expect || d != day || m != mon || y != yr || w != (num - 1) % 7 + 1) {
          // FAIL leaves the test at the first wrong day; otherwise one early slip could bring a
          // message for each of the 3,652,059 days.
          FAIL() << day << "/" << mon << "/" << yr << ": number " << num << " (expected " << expect << "), back to "
                 << d << "/" << m << "/" << y << ", weekday " << w;
        }
      }
    }
  }
  EXPECT_TRUE(f.screen().empty());
}

TEST(DayNumbers, InverseOfNumberBelowOneStops) {
  for (std::int32_t bad : {0, -5}) {
    FakeRun f;
    std::int32_t d = 7, m = 7, y = 7, w = 7;
    std::string name(9, ' ');
    stop_text([&] { invRataDie(*f, bad, d, m, y, w, name); });
    EXPECT_TRUE(f.shown("*invRataDie: Input RataDie value <= 0; stop"));
    EXPECT_TRUE(f.shown("*Terminating*"));
    // The stop comes before the date is written, so the 7 put in beforehand is still there.
    EXPECT_EQ(d, 7);
  }
}
