#include "calendar/file_dates.h"

#include <algorithm>
#include <cstdlib>

#include "diagnostics/mesag.h"
#include "files/console_questions.h"
#include "platform/dos/file_search.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";

// The work text a name is copied into before the search: 80 characters, or as many as the name
// holds when it is longer, so that a long path is searched for whole.
constexpr std::size_t kWorkLen = 80;

// Writes s into dst from position at, as far as dst reaches: callers' texts are never resized.
void put(std::string& dst, std::size_t at, std::string_view s) {
  if (at >= dst.size()) return;
  const std::size_t n = std::min(s.size(), dst.size() - at);
  dst.replace(at, n, s.substr(0, n));
}

}  // namespace

// The search looks among ordinary files only and takes the first match; a failed search leaves
// the caller's words as they were.
void fdatm(Run& r, std::string_view name, std::uint16_t& date, std::uint16_t& time, std::int16_t& err) {
  std::int32_t year = 0;
  fdatm(r, name, date, time, year, err);
}

void fdatm(Run& r, std::string_view name, std::uint16_t& date, std::uint16_t& time, std::int32_t& year,
           std::int16_t& err) {
  std::uint16_t d = 0, t = 0;
  std::int32_t y = 0;
  const int code = find_first(r.names, name, d, t, y);
  err = static_cast<std::int16_t>(code);
  if (code != 0) return;
  date = d;
  time = t;
  year = y;
}

// The date as "DD Mon YY" and the time as "HH:MM:SS", written over the first 9 and 8 characters
// of the caller's texts. The name is taken up to its first NUL, or else up to its first blank,
// so that a blank-padded name finds its file. A failed search is shown on the screen and leaves
// the blank templates.
void fldat(Run& r, std::string_view name, std::string& fileDate, std::string& fileTime, std::int16_t& err) {
  err = 0;
  put(fileDate, 0, "         ");
  put(fileTime, 0, "  :  :  ");

  std::string work = fixed(name, std::max(kWorkLen, name.size() + 1));
  if (work.find('\0') == std::string::npos) {
    if (const auto blank = work.find(' '); blank != std::string::npos) work[blank] = '\0';
  } else {
    // A name whose end is marked is searched for up to the mark, without the blanks that pad it
    // to its text's length there (a name with a blank inside is searched for as it stands).
    const std::size_t end = work.find('\0');
    std::size_t keep = end;
    while (keep > 0 && work[keep - 1] == ' ') --keep;
    work.erase(keep, end - keep);
  }

  std::uint16_t date = 0, time = 0;
  std::int32_t full_year = 0;
  fdatm(r, work, date, time, full_year, err);

  if (err != 0) {
    // The caller's name is shown as passed, trailing blanks included, in a field of 55; a NUL
    // ends it.
    const std::string_view shown = name.substr(0, name.find('\0'));
    std::string field = shown.size() >= 55 ? std::string(shown.substr(0, 55))
                                           : std::string(55 - shown.size(), ' ') + std::string(shown);
    r.con.line("");
    r.con.line("FLDAT$: " + field + " - DOES NOT EXIST");
    if (err == kSearchBadPath) {
      r.con.line("  Invalid Directory Path (Error = 3)");
    } else if (err == kSearchNoFile) {
      r.con.line("  File Not Found In Directory (Error = 18)");
    } else {
      r.con.line("  Unknown Error Returned from fdatm$ ->" + right_field(err, 9));
    }
    return;
  }

  // Two digits of the year are shown: 1980-1999 as 80-99, 2000 on as 00 on, as the date word's
  // years give them. The word holds 1980 to 2107 only, so the year is taken in full from beside
  // it: every year shows its own last two digits (1970 as 70, 2150 as 50; a year before the
  // calendar's first, -44, as 44).
  const int year = std::abs(full_year % 100);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = 2 * (time & 0x1F);
  // A month word outside 1 to 12 cannot come from a file's stamp; it is shown as blanks.
  const std::string_view mon = month >= 1 && month <= 12 ? kMonths.substr(3 * (month - 1), 3) : "   ";

  put(fileDate, 0, two(day) + " " + std::string(mon) + " " + two(year));
  put(fileTime, 0, two(hour) + ":" + two(minute) + ":" + two(second));
}

// The date as "MM/DD/YY" (a longer text blank padded to its end) and the time as "HH:MM:SS" with
// a 9th character: "a" or "p" on the 12-hour clock (clock 12, the hour then 01-12 from 13 on),
// else a blank.
void fildat(Run& r, std::string_view name, std::string& fileDate, std::string& fileTime, std::int32_t clock,
            std::int16_t& err) {
  if (fileDate.size() < 8 || fileTime.size() < 9) {
    mesag(r, "*fileDate/or fileTime < 8/or 9 chrs in fildat", kToBoth);
    assign(fileDate, "");
    assign(fileTime, "");
    return;
  }
  if (!file_exists(r, name)) {
    mesag(r, fixed("In fildat, file doesn't exist: " + std::string(name), 80), kToBoth);
    return;
  }

  // The name goes on whole, as the caller passed it, with its end marked, so that a name with a
  // blank in it (a blank in a directory's name is common on this system) is searched for as it
  // stands, and a failed search shows the name as passed.
  std::string work(14, ' ');
  fldat(r, std::string(name) + '\0', work, fileTime, err);

  int mon = 1;
  while (mon <= 12 && cols(work, 4, 3) != kMonths.substr(3 * (mon - 1), 3)) ++mon;
  if (mon > 12) mesag(r, "*Err in fildat, mon>12*", kToBoth);

  assign(fileDate, two(mon) + "/" + cols(work, 1, 2) + "/" + cols(work, 8, 2));

  if (clock == 12) {
    const int hour = read_int_field(cols(fileTime, 1, 2)).value_or(0);
    if (hour < 12) {
      fileTime[8] = 'a';
    } else {
      fileTime[8] = 'p';
      if (hour >= 13) put(fileTime, 0, two(hour - 12));
    }
  } else {
    fileTime[8] = ' ';
  }
}

}  // namespace tessaron
