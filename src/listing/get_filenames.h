// The wildcard listing: the names of the files that match a pattern, in name order, from a bare
// directory listing written into a list file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/command_runner.h"

namespace tessaron {

struct Run;

// Fills names (whole, with the pattern's directory part, blank padded to at least 12 characters;
// resized to `maximum` places when smaller) and count. A matching file whose name cannot stand in
// the listing is passed over with a message and kept in the state's passed_over.
std::int32_t get_filenames(Run& r, std::string_view pattern, std::vector<std::string>& names, std::int32_t& count,
                           std::int32_t maximum, CommandRunner& runner, std::int32_t ktest);

}  // namespace tessaron
