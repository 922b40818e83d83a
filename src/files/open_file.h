// The file openers: a named file opened on a unit in a named mode ("Input", "Output", "Append",
// "In/out", and "Scratch" for open_file only), with the checks, the overwrite control and the
// error action of kontrl (10 x overwrite option + error action).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/io_status.h"

namespace tessaron {

struct Run;

// The kontrl values the program's callers pass: 10 x the overwrite option + the error action.
inline constexpr std::int32_t kOpenOrStop = 1;    // any failure stops the run
inline constexpr std::int32_t kOpenOrReturn = 2;  // a failure comes back as the error code
inline constexpr std::int32_t kAskOrStop = 21;    // an existing output file: ask first; a "no"
                                                  // or any failure stops the run
inline constexpr std::int32_t kAskOrReturn = 22;  // ask first; a "no" returns kOpenNotWritten (3) at once
inline constexpr std::int32_t kOverwrite = 42;    // an existing output file is overwritten without
                                                  // asking; a failure comes back as the error code

// What an open came to: the openers' error codes. The two checks before an open add up, so a
// file already open on a unit in use gives kAlreadyOpen + kUnitInUse (10).
inline constexpr std::int32_t kOpenOk = 0;           // open
inline constexpr std::int32_t kOpenAppendNew = 1;    // open for appending on a file made new
inline constexpr std::int32_t kOpenNotFound = 2;     // the input file is not there
inline constexpr std::int32_t kOpenNotWritten = 3;   // an output file kept, or its open failed
inline constexpr std::int32_t kOpenAlreadyOpen = 4;  // the file is open on another unit
inline constexpr std::int32_t kOpenUnitInUse = 6;    // the unit holds another file
inline constexpr std::int32_t kOpenFailed = 8;       // the open failed, or the mode is unknown

// Opens filename on lu and returns the error code (one of the above, or 10).
std::int32_t open_file(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode, std::int32_t kontrl);
// The older twin: the same with its own words, the error code written into ierr.
void opnfil(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode, std::int32_t kontrl,
            std::int32_t& ierr);

// Tells, in opnfil's words for a file it could not open for writing (the message, the status
// line with status, and the stop of error action 1), that filename could not be made on lu,
// frees the unit and ends the run. For a caller that makes a file new itself, in one step with
// the test of its name, where opnfil's own open could empty a file made in the meantime.
[[noreturn]] void opnfil_write_failed(Run& r, std::int32_t lu, std::string_view filename, IoStatus status);

}  // namespace tessaron
