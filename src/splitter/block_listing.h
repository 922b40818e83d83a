// The channel listing: what the record files hold, block by block, read by the splitter's own
// rules, without splitting anything.
#pragma once

#include <string>
#include <vector>

namespace tessaron {

struct Run;

enum class ListingForm { Columns, Csv };

// Lists every channel block of the record files named by words (file names, or patterns holding
// "*" or "?" that stand for the matching files of their directory in name order): one row per
// block with the record file, the block number, the volume, the station-channel number, the
// channel file a split would make, the number of data lines, whether the end-of-channel line is
// there and the first header line. Columns gives a heading and fixed columns, Csv a header row
// and comma-separated values. A file that cannot be read or is not a record file gets a message
// among the diagnostics and the listing goes on. Nothing is written to the disk.
//
// Returns the exit status for a script: 0 when every file named or matched was listed in full,
// 1 when any could not be read, is not a sound record file or was passed over (the others are
// listed all the same), 2 when no file was named or a pattern matched nothing.
int list_blocks(Run& r, const std::vector<std::string>& words, ListingForm form);

}  // namespace tessaron
