// The error counter: errors are printed through the router, counted against a print limit and an
// abort limit, and a fatal error (where-code 2) ends the run.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaron {

struct Run;

// The error counter's where-codes (-1 or less initialise the counter from the text).
inline constexpr std::int32_t kErrQuery = 0;    // the count so far (or of "*" or "#" errors)
inline constexpr std::int32_t kErrPrinted = 1;  // printed within the print limit and counted; any
                                                // other positive value but 2 and 4 is the same
inline constexpr std::int32_t kErrFatal = 2;    // printed, counted, "*Terminating*", the run ends
inline constexpr std::int32_t kErrCounted = 4;  // counted only

// Reports, counts or queries errors by where-code: -1 or less initialise from the text, 0 query,
// 4 count only, 2 fatal, others print within the print limit. Returns the count (see the
// routine for the queries and the initialisation).
std::int32_t nerrmsg(Run& r, std::string_view text, std::int32_t iwhere);

// A fatal error: nerrmsg with kErrFatal, which shows and counts it and ends the run.
[[noreturn]] void fatal_error(Run& r, std::string_view text);

}  // namespace tessaron
