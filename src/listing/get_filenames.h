// The wildcard listing: the names of the files that match a pattern, in name order, from a bare
// directory listing written into a list file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_runner.h"

namespace tessaron {

struct Run;

struct ListingState {
  bool first = true;
  std::int32_t lu = -1;  // the list unit, taken at the first call
  // The matching files of the last listing that were passed over, their names holding a line end
  // (as shown, with the pattern's directory part): the run has not split all it was asked.
  std::vector<std::string> passed_over;
};

// Fills names (whole, with the pattern's directory part, blank padded to at least 12 characters;
// resized to `maximum` places when smaller) and count. A matching file whose name cannot stand in
// the listing is passed over with a message and kept in the state's passed_over.
std::int32_t get_filenames(Run& r, std::string_view pattern, std::vector<std::string>& names, std::int32_t& count,
                           std::int32_t maximum, CommandRunner& runner, std::int32_t ktest);

}  // namespace tessaron
