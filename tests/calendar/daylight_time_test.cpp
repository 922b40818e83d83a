#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/daylight_time.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

TEST(DaylightTime, SeasonsAndChangeHours) {
  struct Case {
    int d, m, y, h;
    bool dst;
  } cases[] = {
      // Up to 2006: first Sunday of April at 2:00 to last Sunday of October at 1:00 standard time.
      {1, 4, 1995, 23, false},
      {2, 4, 1995, 1, false},
      {2, 4, 1995, 2, true},
      {4, 7, 1995, 12, true},
      {29, 10, 1995, 0, true},
      {29, 10, 1995, 1, false},
      {30, 10, 1995, 0, false},
      {1, 1, 1995, 12, false},
      {2, 4, 2006, 1, false},
      {2, 4, 2006, 2, true},
      {29, 10, 2006, 0, true},
      {29, 10, 2006, 1, false},
      {11, 3, 2006, 12, false},
      {4, 11, 2006, 0, false},
      // 31 October 1999 is a Sunday and ends the season itself.
      {30, 10, 1999, 23, true},
      {31, 10, 1999, 0, true},
      {31, 10, 1999, 1, false},
      // From 2007: second Sunday of March to first Sunday of November.
      {10, 3, 2007, 23, false},
      {11, 3, 2007, 1, false},
      {11, 3, 2007, 2, true},
      {4, 11, 2007, 0, true},
      {4, 11, 2007, 1, false},
      {1, 4, 2007, 0, true},
      // 1 March 2009 is a Sunday: the season starts on the 8th, not the 1st.
      {1, 3, 2009, 12, false},
      {7, 3, 2009, 23, false},
      {8, 3, 2009, 1, false},
      {8, 3, 2009, 2, true},
      // 1 November 2015 is a Sunday and ends the season.
      {31, 10, 2015, 23, true},
      {1, 11, 2015, 0, true},
      {1, 11, 2015, 1, false},
      {8, 11, 2015, 0, false},
      {1, 7, 1901, 12, true},
  };
  for (const auto& c : cases) {
    FakeRun f;
    EXPECT_EQ(daylight_time(*f, c.d, c.m, c.y, c.h), c.dst) << c.d << "/" << c.m << "/" << c.y << " " << c.h;
    EXPECT_TRUE(f.screen().empty());
  }
}

TEST(DaylightTime, BadDateAnswersNoWithMessage) {
  struct Case {
    int d, m, y;
  } cases[] = {{1, 7, 1900}, {0, 7, 1995}, {1, 0, 1995}, {-3, 7, 1995}};
  for (const auto& c : cases) {
    FakeRun f;
    EXPECT_FALSE(daylight_time(*f, c.d, c.m, c.y, 12));
    const auto& s = f.screen();
    EXPECT_NE(std::find(s.begin(), s.end(), "*In daylight_time: Bad day, mth, or yr"), s.end()) << c.y;
  }
}
