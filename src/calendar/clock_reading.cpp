#include "calendar/clock_reading.h"

#include "calendar/local_time.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "platform/console.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "run.h"

namespace tessaron {

namespace {

std::string time_of(std::int32_t hr, std::int32_t min, std::int32_t sec, std::int32_t hund) {
  return two(hr) + ":" + two(min) + ":" + two(sec) + "." + two(hund);
}

// MM/DD/YY HH:MM:SS.hh
std::string reading(std::int32_t day, std::int32_t mon, std::int32_t yr, std::int32_t hr, std::int32_t min,
                    std::int32_t sec, std::int32_t hund) {
  return two(mon) + "/" + two(day) + "/" + two(yr % 100) + " " + time_of(hr, min, sec, hund);
}

// Reads the clock, the date before the time, into the seven fields.
void read_clock(Run& r, std::int32_t& day, std::int32_t& mon, std::int32_t& yr, std::int32_t& hr, std::int32_t& min,
                std::int32_t& sec, std::int32_t& hund) {
  const DateTime t = r.clock.now();
  day = t.day;
  mon = t.month;
  yr = t.year;
  hr = t.hour;
  min = t.minute;
  sec = t.second;
  hund = t.hund;
}

}  // namespace

// The clock read as it is. The date is read before the time, so a reading taken just at midnight
// can show the new day with the old hour 23; such a reading is written down in "time_err" and
// the previous day is returned instead.
float system_time(Run& r, std::int32_t& day, std::int32_t& mon, std::int32_t& yr, std::int32_t& hr, std::int32_t& min,
                  std::int32_t& sec, std::int32_t& hund) {
  ClockState& s = r.clock_reading;
  read_clock(r, day, mon, yr, hr, min, sec, hund);

  if (!s.first && day != s.day) {
    if (day != s.day + 1 && !(day == 1 && s.day >= 28)) show(r.con, FreeForm().t("Day chng >1"));
    if (hr == 23) {
      if (s.err_lu == -1) s.err_lu = nextlu(r);
      std::int32_t ierr = 0;
      opnfil(r, s.err_lu, "time_err", "append", kOverwrite, ierr);
      r.files.write_line(s.err_lu, "");
      r.files.write_line(s.err_lu, "*Error in system_time, new day, but hr still 23. Last call, this are:");
      r.files.write_line(s.err_lu, "     " + reading(s.day, s.mon, s.yr, s.hr, s.min, s.sec, s.hund));
      r.files.write_line(s.err_lu, "     " + reading(day, mon, yr, hr, min, sec, hund));
      const DateTime again = r.clock.now();
      r.files.write_line(
          s.err_lu, "     Re-call of gettim yields: " + time_of(again.hour, again.minute, again.second, again.hund));
      r.files.close(s.err_lu);
      // Going back to the previous day across the end of a month (day 1 after day 31) takes the
      // previous reading's month and year too, so that the date returned is a real one.
      if (day < s.day) {
        mon = s.mon;
        yr = s.yr;
      }
      day = s.day;
    }
  }

  s.first = false;
  s.day = day;
  s.mon = mon;
  s.yr = yr;
  s.hr = hr;
  s.min = min;
  s.sec = sec;
  s.hund = hund;
  return 0;
}

// The clock as local civil time through the time-zone file; a trace level of 1 or more also
// turns on the conversion's trace for the rest of the run.
float system_time_local(Run& r, std::int32_t& day, std::int32_t& mon, std::int32_t& yr, std::int32_t& hr,
                        std::int32_t& min, std::int32_t& sec, std::int32_t& hund, std::string& zone,
                        std::int32_t ktest) {
  if (ktest >= 1) show(r.con, FreeForm().t(">>In system_time_local.."));
  read_clock(r, day, mon, yr, hr, min, sec, hund);
  if (ktest >= 1) hr += 24;
  float lat = 91, lon = 0;
  local_time(r, lat, lon, day, mon, yr, hr, min, zone);
  if (ktest >= 1) show(r.con, FreeForm().t("<<Leaving system_time_local"));
  return 0;
}

}  // namespace tessaron
