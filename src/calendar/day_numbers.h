// Day numbers: day 1 is Monday 1 January of year 1 (proleptic Gregorian), with the day of week.
#pragma once

#include <cstdint>
#include <string>

namespace tessaron {

struct Run;

// The day number of a date; months past 12 and days past the month's end run on. Writes the
// day of week (1 Monday .. 7 Sunday) and its name (cut or padded to DayofWk's size).
// Returns -1, leaving the day of week untouched, when day, mon or yr is below 1.
std::int32_t nRataDie(Run& r, std::int32_t day, std::int32_t mon, std::int32_t yr, std::int32_t& nDyofWk,
                      std::string& DayofWk);
// The date of a day number, with its day of week. Returns 0; a failure is fatal.
std::int32_t invRataDie(Run& r, std::int32_t RataDie, std::int32_t& day, std::int32_t& mon, std::int32_t& yr,
                        std::int32_t& nDyofWk, std::string& DayofWk);

}  // namespace tessaron
