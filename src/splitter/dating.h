// Dating channel files with the outside dating tool, so that each carries its record file's date.
#pragma once

#include <string_view>

namespace tessaron {

struct Run;

struct DatingState {
  bool pending = true;  // the availability test has not been made in this run
  bool dating = false;  // the tool answered: closed channel files are dated
};

// Dates one closed channel file (10 characters) with the record file's date (8) and time (9),
// and its stamp's fold (1: the later of the two instants of a local time the clock shows twice);
// the first call of a run tests whether the tool can be run.
void date_channel_file(Run& r, std::string_view chan_name, std::string_view file_date, std::string_view file_time,
                       int fold);

}  // namespace tessaron
