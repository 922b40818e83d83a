// Time-stamped log lines: a text, optionally stamped with the local time and date, sent through
// the router, with a log file of its own kept open (or closed after every line).
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaron {

struct Run;

// kontrol values with a meaning of their own (0 to 2 are the router's where-codes, and values
// above 2 other than these are sent as 2; a negative one comes with an initialization).
inline constexpr std::int32_t kLogAndStop = 4;   // write the line, then end the run
inline constexpr std::int32_t kLogControl = 10;  // a control call: "open" or "close" the log file

// Writes a log line, or handles a request ("Set ktest", "Initialize...") or a control call
// (kontrol 10: "open", "close"). kontrol 4 ends the run after the line. Returns 0.
std::int32_t mesag_to_log(Run& r, std::string_view text, std::string_view opt, std::int32_t kontrol);

}  // namespace tessaron
