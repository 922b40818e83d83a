#include "calendar/daylight_time.h"

#include <string>

#include "calendar/day_numbers.h"
#include "diagnostics/nerrmsg.h"
#include "run.h"

namespace tessaron {

namespace {

struct Day {
  std::int32_t num = 0;  // day number
  std::int32_t wk = 0;   // 1 Monday .. 7 Sunday
};

Day day_of(Run& r, std::int32_t day, std::int32_t mon, std::int32_t yr) {
  Day d;
  std::string name;  // the weekday's name is not wanted here
  d.num = nRataDie(r, day, mon, yr, d.wk, name);
  return d;
}

}  // namespace

// Up to 2006 the season runs from the first Sunday of April to the last Sunday of October; from
// 2007 from the second Sunday of March to the first Sunday of November. The hour is one of
// standard time: the change to daylight time comes at 2:00 standard time, the change back at
// 1:00 standard time (2:00 daylight time).
bool daylight_time(Run& r, std::int32_t day, std::int32_t mon, std::int32_t yr, std::int32_t hr) {
  if (day <= 0 || mon <= 0 || yr <= 1900) {
    nerrmsg(r, "*In daylight_time: Bad day, mth, or yr", kErrPrinted);
    return false;
  }
  std::int32_t start = 0, end = 0;
  if (yr <= 2006) {
    const Day apr1 = day_of(r, 1, 4, yr);
    const Day oct31 = day_of(r, 31, 10, yr);
    start = apr1.num + 7 - apr1.wk;
    end = oct31.num - oct31.wk % 7;
  } else {
    const Day mar1 = day_of(r, 1, 3, yr);
    const Day nov1 = day_of(r, 1, 11, yr);
    start = mar1.num + 14 - mar1.wk;
    end = nov1.num + 7 - nov1.wk;
  }
  const std::int32_t t = day_of(r, day, mon, yr).num;
  if (t < start || t > end) return false;
  if (t == start && hr < 2) return false;
  if (t == end && hr >= 1) return false;
  return true;
}

}  // namespace tessaron
