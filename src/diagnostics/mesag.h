// The message router: every routine's texts go to the screen, to the output file designated at
// start-up, or to both, as the where-code says; with no usable output file, file-directed texts
// go to the message file "_error.msg".
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaron {

struct Run;

// Where-codes: where the router sends a text. Any other positive code is kToFile; a negative one
// designates the output unit on the very first call.
inline constexpr std::int32_t kToScreen = 0;  // the screen only
inline constexpr std::int32_t kToFile = 1;    // the output file only
inline constexpr std::int32_t kToBoth = 2;    // the screen and the output file

// Routes a text by its where-code (0 screen, 2 screen and output file, 1 or more output file,
// negative: designation of the output unit on the very first call). Requests "Set ktest",
// "Get lu" (which writes iwhere) and "Initialize..." are recognised in the text.
void mesag(Run& r, std::string_view text, std::int32_t& iwhere);
// The same with a where-code that is not written back (a constant, such as a literal). Taken by
// const reference so that a call with a variable picks the overload above without ambiguity.
void mesag(Run& r, std::string_view text, const std::int32_t& iwhere);

// Typed forms of the router's requests, for callers in the program itself: a misspelt request
// is then a compile error rather than a message. They do exactly what the text requests do.
//
// Makes lu the output unit; honoured only as the router's very first call ("Initialize").
void mesag_designate(Run& r, std::int32_t lu);
// The output unit ("Get lu"); -1 when none was designated, in which case the message file is
// opened in its place and becomes the output unit that later calls give.
std::int32_t mesag_output_unit(Run& r);
// Sets the router's own trace level ("Set ktest").
void mesag_set_trace(Run& r, std::int32_t level);

// Opens "_error.msg" on lu (taking a unit from nextlu when lu is -1), for appending when it
// exists, and writes its date-stamped header line. Returns 0.
std::int32_t open_error_msg_file(Run& r, std::int32_t& lu, std::int32_t ktest);

}  // namespace tessaron
