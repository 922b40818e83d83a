// A file's date and time of last write, as texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

struct Run;

// The packed date and time words of the first ordinary file matching name (ended by a NUL);
// err 0, or the search's code (3 invalid path, 18 no such file) with date and time unchanged.
void fdatm(Run& r, std::string_view name, std::uint16_t& date, std::uint16_t& time, std::int16_t& err);
// The same, and the file's year in full, which the date word holds only from 1980 to 2107.
void fdatm(Run& r, std::string_view name, std::uint16_t& date, std::uint16_t& time, std::int32_t& year,
           std::int16_t& err);
// fileDate "DD Mon YY" (9 characters written), fileTime "HH:MM:SS" (8); a missing file is shown.
void fldat(Run& r, std::string_view name, std::string& fileDate, std::string& fileTime, std::int16_t& err);
// fileDate "MM/DD/YY" (at least 8), fileTime "HH:MM:SS" and "a"/"p" with clock 12, else a blank (9).
void fildat(Run& r, std::string_view name, std::string& fileDate, std::string& fileTime, std::int32_t clock,
            std::int16_t& err);

}  // namespace tessaron
