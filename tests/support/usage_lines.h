// The usage text as the screen shows it, line by line, for the tests of every way it is shown.
#pragma once

#include <string>
#include <vector>

namespace tessaron::testing {

// The eleven lines of the usage text, beginning with its empty line.
inline const std::vector<std::string> kUsageLines = {
    "",
    "USE: tessaron filename {chaniii chanjjj ...} {ktest=n}",
    "       to split out the channels in a v0,1,2,3 file into single-channel files",
    "       named by the station-channel number, like \"chan033.v2\".  Default is to",
    "       split out all channels; otherwise, specify which channels to split out.",
    "",
    " OR: tessaron wildcardName {ktest=n}  (where wildcardName can be *.v1, for",
    "                                       example, to split all Vi files in the",
    "                                       directory (will halt if more than one",
    "                                       station is found in the directory).",
    "                                                                    v2.2, 8/12",
};

}  // namespace tessaron::testing
