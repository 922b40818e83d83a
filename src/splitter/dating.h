// Dating channel files with the outside dating tool, so that each carries its record file's date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaron {

struct Run;

struct DatingState {
  bool pending = true;  // the availability test has not been made in this run
  bool dating = false;  // the tool answered: closed channel files are dated
};

// Dates one closed channel file (10 characters) with the record file's date (8) and time (9),
// its stamp's fold (1: the later of the two instants of a local time the clock shows twice) and
// its year in full (none when the date could not be read: the texts go as they stand); the
// first call of a run (with the run's dating state d) tests whether the tool can be run.
void date_channel_file(Run& r, DatingState& d, std::string_view chan_name, std::string_view file_date,
                       std::string_view file_time, int fold, std::optional<std::int32_t> year);

// The date as the dating command carries it: the record file's "MM/DD/YY" as it stands for the
// years 1980 to 2079, which the tool reads back as those years, and "MM/DD/YYYY" for the other
// years that four digits hold (1 to 9999). None for a year beyond them: such a channel file
// cannot be given its record file's date.
std::optional<std::string> command_date(std::string_view file_date, std::optional<std::int32_t> year);

}  // namespace tessaron
