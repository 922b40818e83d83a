/*
 * Joins the names that DosNames matches by letter case into one sentence, empty when there are
 * none.
 */
#include "splitter/letter_case_line.h"

#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/text/text.h"

namespace tessaron {

std::string letter_case_line(const DosNames& names, std::string_view name, std::string_view read_as) {
  const std::vector<std::string> found = names.case_matches(read_as.empty() ? name : read_as);
  if (found.empty()) return {};
  std::string line = std::string(trimmed(name)) + " matches ";
  for (std::size_t k = 0; k < found.size(); ++k) {
    // Three matches give "A, B and C".
    if (k > 0) line += k + 1 == found.size() ? " and " : ", ";
    line += found[k];
  }
  // The early return keeps front() valid; the match order decides which name is called read.
  return line + " by letter case; " + found.front() + " is read";
}

}  // namespace tessaron
