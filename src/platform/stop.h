// The end of a run from inside a routine: the one exception of the program, thrown by end_run
// (diagnostics/end_run.h) with its stop text; only run_program catches it, writes the text as one
// screen line, closes every file and returns 0, which main returns as the exit status.
#pragma once

#include <string>
#include <utility>

namespace tessaron {

inline constexpr const char* kDefaultStopText = "Stop - Program terminated.";

struct Stop {
  std::string text;
  explicit Stop(std::string t = kDefaultStopText) : text(std::move(t)) {}
};

}  // namespace tessaron
