#include "platform/system/local_instants.h"

#include <algorithm>
#include <limits>

namespace tessaron {

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

FileStamp wall_of(const std::tm& tm) {
  return FileStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool same_wall(const FileStamp& a, const FileStamp& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

}  // namespace

std::tm tm_of(const FileStamp& s) {
  std::tm tm{};
  tm.tm_year = s.year - 1900;
  tm.tm_mon = s.month - 1;
  tm.tm_mday = s.day;
  tm.tm_hour = s.hour;
  tm.tm_min = s.minute;
  tm.tm_sec = s.second;
  tm.tm_isdst = -1;
  return tm;
}

// Every instant t that shows the local time lies at w - offset(t), w being the local time read
// as if it were UTC, and offsets are less than a day: t lies within a day of w. The offsets in
// force a day before w, at w and a day after are every offset that holds there, as long as a
// zone changes its offset at most once a day; each candidate is kept where its local time is
// indeed s, so a time the clock skips keeps none.
std::vector<std::time_t> instants_of(const FileStamp& s) {
  std::tm tm = tm_of(s);
  const std::time_t w = timegm(&tm);
  std::vector<std::time_t> out;
  for (const std::time_t probe : {w - kDay, w, w + kDay}) {
    std::tm at{};
    if (!localtime_r(&probe, &at)) continue;
    const std::time_t t = w - at.tm_gmtoff;
    std::tm back{};
    if (localtime_r(&t, &back) && same_wall(wall_of(back), s)) out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// An earlier instant that shows the same local time lies within the day before and has a larger
// offset; the offset a day before tells (as long as a zone changes it at most once a day), and
// only where it is larger are the instants of the local time looked for.
FileStamp local_stamp(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) {
    // An instant so far from ours that its year overflows the calendar's fields: it is given
    // the farthest year on its side, so that it counts as a year no date text can carry.
    FileStamp far;
    far.year = t < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    return far;
  }
  FileStamp s = wall_of(tm);
  const std::time_t day_before = t - kDay;
  std::tm before{};
  if (localtime_r(&day_before, &before) && before.tm_gmtoff > tm.tm_gmtoff) {
    const std::vector<std::time_t> all = instants_of(s);
    s.fold = all.size() >= 2 && t == all.back() ? 1 : 0;
  }
  return s;
}

}  // namespace tessaron
