#include "calendar/local_time.h"

#include <cmath>
#include <string_view>

#include "calendar/day_numbers.h"
#include "calendar/daylight_time.h"
#include "diagnostics/mesag.h"
#include "diagnostics/mesag_to_log.h"
#include "files/console_questions.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "platform/console.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::string_view kZoneFile = "c:\\TimeZone.PC";

// A zone text with "oc" in its 2nd and 3rd characters ("Local", "Loc") names the machine's clock.
bool clock_zone(std::string_view z) { return z.size() >= 3 && z[1] == 'o' && z[2] == 'c'; }

void log(Run& r, std::string_view text) { mesag_to_log(r, text, " ", kToBoth); }

// The date moved on (or back) by a number of days through the day numbers.
void move_date(Run& r, std::int32_t& day, std::int32_t& mon, std::int32_t& yr, std::int32_t by) {
  std::int32_t wk = 0;
  std::string name;
  const std::int32_t n = nRataDie(r, day, mon, yr, wk, name);
  invRataDie(r, n + by, day, mon, yr, wk, name);
}

// What a missing time-zone file stands for: the clock keeps local Pacific time.
void missing_file_values(LocalTimeState& s) {
  s.pc_zone = fixed("Local", 5);
  s.zone_letter = 'P';
  s.file_hr_shift = 0;
  s.file_min_shift = 0;
}

// Reads lines 1 and 2 of the open time-zone file in their fixed columns; false when either line
// cannot be read or a shift field is not a number.
bool read_zone_lines(Run& r, std::int32_t lu, LocalTimeState& s) {
  std::string line1(80, ' '), line2(80, ' ');
  if (r.files.read_line(lu, line1) != IoStatus::Ok) return false;
  if (r.files.read_line(lu, line2) != IoStatus::Ok) return false;
  const std::string hr_field = cols(line2, 5, 3);
  const auto hr_shift = read_int_field(hr_field);
  const auto min_shift = read_int_field(cols(line2, 9, 2));
  if (!hr_shift || !min_shift) return false;
  s.pc_zone = cols(line1, 20, 5);
  s.file_hr_shift = *hr_shift;
  // The minute shift takes the sign of the hour shift: -3 and 30 are three and a half hours
  // behind GMT. The sign is taken from the field itself so that "-0" with 30 is half an hour behind.
  const bool behind = hr_field.find('-') != std::string::npos;
  s.file_min_shift = behind ? -*min_shift : *min_shift;
  s.zone_letter = cols(line2, 13, 1)[0];
  return true;
}

// Reads the time-zone file once a run. A file that cannot be opened or read counts as missing
// (local Pacific time, shifts 0) rather than leaving its values unknown; the attempt is not
// repeated in the same run.
void read_zone_file(Run& r, LocalTimeState& s) {
  s.file_read = true;
  missing_file_values(s);
  if (!file_exists(r, kZoneFile)) return;
  const std::int32_t lu = nextlu(r);
  if (open_file(r, lu, kZoneFile, "input", kOpenOrReturn) != kOpenOk) {
    log(r, "*In local_time: Err opening c:\\timeZone.pc");
  } else if (!read_zone_lines(r, lu, s)) {
    log(r, "*In local_time, c:\\timeZone..pc read err; assume local time");
    missing_file_values(s);
  }
  r.files.close(lu);
}

struct ZoneRow {
  double lon_from, lon_to;      // from <= lon < to
  double lat_above, lat_below;  // lat_above < lat < lat_below
  const char* zone;
  std::int32_t shift;
};

constexpr ZoneRow kZones[] = {
    {-85, -67, -1e9, 1e9, "E_T", -5},   {-102, -85, -1e9, 1e9, "C_T", -6}, {-114, -102, -1e9, 1e9, "M_T", -7},
    {-130, -114, -1e9, 1e9, "P_T", -8}, {-180, -130, 48, 1e9, "A_T", -9},  {-180, -130, 0, 48, "H_T", -10},
};

}  // namespace

// Converts a GMT or machine-clock time to local civil time. The zone comes from the longitude
// when a position is given (|lat| below 91), else from the time-zone file; daylight time follows
// the United States rules. A time read from the machine's clock ("oc" in the zone's 2nd and 3rd
// characters) already includes daylight time: the name becomes ..DT but no hour is added.
std::int32_t local_time(Run& r, float& lat, float& lon, std::int32_t& day, std::int32_t& mon, std::int32_t& yr,
                        std::int32_t& hr, std::int32_t& min, std::string& zone) {
  LocalTimeState& s = r.local_time;

  // An hour of 24 or more asks for the trace, which then stays on for the rest of the run.
  if (hr >= 24) {
    s.trace = true;
    hr -= 24;
    r.con.line("   >>Entering local_time: lat,lon, yr,mon,day, hr,zone=" + real_field(lat, 7, 2) +
               real_field(lon, 7, 2) + right_field(yr, 5) + right_field(mon, 3) + right_field(day, 3) +
               right_field(hr, 3) + ", \"" + zone + "\"");
  }

  const std::string in_zone = fixed(zone, 5);
  const bool in_gmt = text_eq(in_zone, "GMT");
  const bool in_clock = clock_zone(in_zone);
  if (day <= 0 || mon <= 0 || yr <= 0 || (!in_gmt && !in_clock)) {
    log(r, "*In local_time: Bad incoming time");
    show(r.con, FreeForm().t("input:").t(in_zone).i(day).i(mon).i(yr));
    assign(zone, "Unk");
    return -1;
  }

  std::string name = "Unk";
  if (std::fabs(lat) < 91) {
    if (!in_gmt) log(r, "*In local_time, timeZone not GMT");
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180) log(r, "*In local_time: lat,lon args bad");
    // A position west of -130 with a latitude of exactly 48, or of 0 or below, fits no zone: it
    // is unknown, with no shift, like every other position outside the table (never the shift of
    // an earlier call).
    s.hr_shift = 0;
    for (const ZoneRow& z : kZones) {
      if (lon >= z.lon_from && lon < z.lon_to && lat > z.lat_above && lat < z.lat_below) {
        name = z.zone;
        s.hr_shift = z.shift;
        break;
      }
    }
    s.min_shift = 0;
  } else {
    if (!s.file_read) read_zone_file(r, s);
    if (begins_with(s.pc_zone, "GMT") || in_gmt) {
      s.hr_shift = s.file_hr_shift;
      s.min_shift = s.file_min_shift;
    } else {
      if (!clock_zone(s.pc_zone)) log(r, "*In local_time, c:\\timeZone.pc time zone err; assume local time");
      s.hr_shift = 0;
      s.min_shift = 0;
    }
    name = std::string(1, s.zone_letter) + "_T";
  }
  assign(zone, name);
  if (s.trace && std::fabs(lat) >= 91) {
    show(r.con,
         FreeForm().t("PcTimZone,timeZone, nHr&minShift=").t(s.pc_zone).t(",").t(zone).i(s.hr_shift).i(s.min_shift));
  }

  std::int32_t wd = day, wm = mon, wy = yr, wh = hr, wmin = min;
  std::int32_t day_change = 0;
  if (s.hr_shift != 0 || s.min_shift != 0) {
    wh += s.hr_shift;
    wmin += s.min_shift;
    if (wmin >= 60) {
      wmin -= 60;
      ++wh;
    } else if (wmin < 0) {
      wmin += 60;
      --wh;
    }
    if (wh >= 24) {
      wh -= 24;
      day_change = 1;
    } else if (wh < 0) {
      wh += 24;
      day_change = -1;
    }
    if (day_change != 0) move_date(r, wd, wm, wy, day_change);
  }
  if (s.trace) show(r.con, FreeForm().t("timZone,loclHrStd,dayChng=").t(zone).i(wh).i(day_change));

  if (name != "Unk") {
    name[1] = 'S';
    name[2] = 'T';
    if (name != "HST" && daylight_time(r, wd, wm, wy, wh)) {
      name[1] = 'D';
      if (!in_clock) {
        if (++wh >= 24) {
          wh -= 24;
          move_date(r, wd, wm, wy, 1);
        }
      }
    }
    assign(zone, name);
  }

  if (s.trace) {
    r.con.line("   <<Leaving local_time: Local Hr,Mn,Mo/Dy/Yr=" + right_field(wh, 3) + right_field(wmin, 3) +
               right_field(wm, 3) + right_field(wd, 3) + right_field(wy, 5) + " " + name);
    if (s.hr_shift != 0) {
      r.con.line(std::string(27, ' ') + "GMT Hr,Mn,Mo/Dy/Yr=" + right_field(hr, 3) + right_field(min, 3) +
                 right_field(mon, 3) + right_field(day, 3) + right_field(yr, 5));
    }
  }

  day = wd;
  mon = wm;
  yr = wy;
  hr = wh;
  min = wmin;
  return 0;
}

}  // namespace tessaron
