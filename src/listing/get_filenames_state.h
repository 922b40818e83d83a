// The wildcard listing's state for a run: its list unit and the names it passed over
// (get_filenames.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaron {

struct ListingState {
  bool first = true;
  std::int32_t lu = -1;  // the list unit, taken at the first call
  // The matching files of the last listing that were passed over, their names unable to stand on
  // a line (listable_name; as shown, with the pattern's directory part): the run has not split
  // all it was asked.
  std::vector<std::string> passed_over;
};

}  // namespace tessaron
