// The names of the files a run makes for its own work, which are never record files.
#pragma once

#include <string_view>

namespace tessaron {

// True when name (a bare file name, without its directory) is one of the files a run makes for
// its own work: the marker, the report, the message and log files, the call log and the other
// handshake files, the dating test file, the clock diagnosis file and the list files
// dir_fil$.NN and dir_len$.NN. Letter case does not matter.
bool is_work_file(std::string_view name);

}  // namespace tessaron
