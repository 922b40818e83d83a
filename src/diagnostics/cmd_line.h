// Recovery of the command line as typed, for the run report; "where?" shows the executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaron {

struct Run;

// Rebuilds the program name and the command words into line (its size is the caller's length)
// and sets nargs. Returns 0.1, or 1.1 when the line was cut. A first word "where?" shows the
// executable's location and ends the run.
double cmd_line(Run& r, std::int32_t& nargs, std::string& line);

// When the first command word is "where?", shows the executable's location and ends the run;
// otherwise does nothing. The run driver asks first, before it makes any file.
void answer_where(Run& r);

// Whether the command words (word 0 the program's path) ask "where?": such a run only answers,
// and a marker found in the directory is an earlier run's.
bool asks_where(const std::vector<std::string>& args);

}  // namespace tessaron
