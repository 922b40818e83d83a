// The run driver: tessaron's main flow from the first command word to the last record file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/split_state.h"

namespace tessaron {

struct Run;
struct Platform;

inline constexpr std::int32_t kMaxNames = 200;
inline constexpr std::int32_t kMaxChans = kMaxRequested;

// What the driver keeps for the whole run; the units the splits read and write on, the channel
// choice with its cursor and the dating are the splitter's.
struct DriverState {
  std::int32_t nwords = 0;  // command words after the program name, less the trace word
  std::int32_t ktest = 0;   // the run's trace level, set only from the command line
  std::int32_t report_lu = -1;
  std::vector<std::string> names;  // input names, whole, blank padded to at least 12 characters
  std::int32_t name_count = 0;
  std::int32_t short_files = 0;          // record files not split as asked, those passed over included
  std::string first_short;               // what was not done in the first of them
  std::vector<std::string> short_names;  // their names, whole, in the order they were met
  std::int32_t passed_over = 0;          // record files not among the names: their names hold a line end
  bool first_work_file = false;          // the first word named one of the run's work files
};

// Runs tessaron on the command words of the run's platform. Every ending but the normal one is a
// stop; the marker file SplitWas.bad stays until the run has ended normally.
void run_tessaron(Run& r);

// The exit status for the end of a run: 0, as always, unless TESSARON_EXIT_STATUS is set to 1;
// then 1 when the marker file SplitWas.bad is left in the working directory, or when the run
// stopped (ended false) without one because none could be made, so that a shell script can tell
// a failed split without looking for the file.
int marker_exit_status(Platform& p, bool ended);

}  // namespace tessaron
