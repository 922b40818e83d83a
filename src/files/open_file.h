// The file openers: a named file opened on a unit in a named mode ("Input", "Output", "Append",
// "In/out", and "Scratch" for open_file only), with the checks, the overwrite control and the
// error action of kontrl (10 x overwrite option + error action).
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaron {

struct Run;

// The kontrl values the program's callers pass: 10 x the overwrite option + the error action.
inline constexpr std::int32_t kOpenOrStop = 1;     // any failure stops the run
inline constexpr std::int32_t kOpenOrReturn = 2;   // a failure comes back as the error code
inline constexpr std::int32_t kAskOrStop = 21;     // an existing output file: ask first; a "no"
                                                   // or any failure stops the run
inline constexpr std::int32_t kAskOrReturn = 22;   // ask first; a "no" returns 3 at once
inline constexpr std::int32_t kOverwrite = 42;     // an existing output file is overwritten without
                                                   // asking; a failure comes back as the error code

// Opens filename on lu and returns the error code (0, 1, 2, 3, 4, 6, 8, 10).
std::int32_t open_file(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode, std::int32_t kontrl);
// The older twin: the same with its own words, the error code written into ierr.
void opnfil(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode, std::int32_t kontrl,
            std::int32_t& ierr);

}  // namespace tessaron
