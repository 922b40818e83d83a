#include "calendar/day_numbers.h"

#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "platform/console.h"
#include "platform/date_time.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

// Seven fields of 9 characters; the field for day n starts at character 9 * (n - 1) + 1.
constexpr std::string_view kDayNames = "Monday   Tuesday  WednesdayThursday Friday   Saturday Sunday   ";

// The day number is worked out in 64 bits so that absurd dates cannot overflow; the result is
// then cut to 32 bits as callers hold it.
std::int32_t to32(long long v) { return static_cast<std::int32_t>(v); }

}  // namespace

// The count runs on past month 12 and past the end of a month on purpose: invRataDie asks for
// day 1 of month 13 to find the end of December.
std::int32_t nRataDie(Run& r, std::int32_t day, std::int32_t mon, std::int32_t yr, std::int32_t& nDyofWk,
                      std::string& DayofWk) {
  if (day < 1 || mon < 1 || yr < 1) {
    mesag(r, "*In RataDie: day, mon or yr <1", kToBoth);
    show(r.con, FreeForm().t("day,mon,yr:").i(day).i(mon).i(yr));
    return -1;
  }
  const long long y = static_cast<long long>(yr) - 1;
  const long long non_leap_days = 365 * y;
  const long long leap_days = y / 4 - y / 100 + y / 400;
  long long days_this_yr = (367LL * mon - 362) / 12 + day;
  if (mon > 2) {
    days_this_yr -= is_leap_year(yr) ? 1 : 2;
  }
  const std::int32_t rd = to32(non_leap_days + leap_days + days_this_yr);
  std::int32_t w = rd % 7;
  if (w <= 0) w += 7;
  nDyofWk = w;
  assign(DayofWk, kDayNames.substr(9 * static_cast<std::size_t>(w - 1), 9));
  return rd;
}

// Finds the year and then the month by counting forward from estimates that never lie past the
// true values, asking nRataDie for the first day of each candidate; the result is checked by
// turning it back into a day number. Every failure is fatal.
std::int32_t invRataDie(Run& r, std::int32_t RataDie, std::int32_t& day, std::int32_t& mon, std::int32_t& yr,
                        std::int32_t& nDyofWk, std::string& DayofWk) {
  // The error counter ends the run on each of these reports; the returns only make sure that
  // nothing after a failed check could ever run.
  if (RataDie <= 0) {
    end_run(r, "*invRataDie: Input RataDie value <= 0; stop", Reach::Error);
    return 0;
  }

  const std::int32_t y0 = static_cast<std::int32_t>(static_cast<double>(RataDie) / 365.25) + 1;
  std::int32_t d1 = 0;
  std::int32_t ended = 0;
  for (std::int32_t cand = y0; cand <= y0 + 1000; ++cand) {
    const std::int32_t j = nRataDie(r, 1, 1, cand, nDyofWk, DayofWk);
    if (j > RataDie) {
      ended = cand;
      break;
    }
    d1 = j;
  }
  if (ended == 0) {
    end_run(r, "*invRataDie: Error in determining year; stop", Reach::Error);
    return 0;
  }
  yr = ended - 1;
  if (ended == y0) d1 = nRataDie(r, 1, 1, yr, nDyofWk, DayofWk);

  const std::int32_t m0 = (RataDie - d1) / 32 + 1;
  std::int32_t dm = 0;
  std::int32_t m_ended = 0;
  for (std::int32_t cand = m0; cand <= m0 + 12; ++cand) {
    const std::int32_t f = nRataDie(r, 1, cand, yr, nDyofWk, DayofWk);
    if (f > RataDie) {
      m_ended = cand;
      break;
    }
    dm = f;
  }
  if (m_ended == 0) {
    end_run(r, "*invRataDie: Error in determining month; stop", Reach::Error);
    return 0;
  }
  mon = m_ended - 1;
  day = RataDie - dm + 1;

  const std::int32_t v = nRataDie(r, day, mon, yr, nDyofWk, DayofWk);
  if (v != RataDie) {
    end_run(r, "*invRataDie: Errin final recalculation; stop", Reach::Error);
    return 0;
  }
  return 0;
}

}  // namespace tessaron
