// The names of the files a run makes for its own work, which are never record files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/dos/dos_names.h"

namespace tessaron {

// True when name (a bare file name, without its directory) is one of the files a run makes for
// its own work: the marker, the report, the message and log files, the call log and the other
// handshake files, the dating test file, the clock diagnosis file and the list files
// dir_fil$.NN and dir_len$.NN. Letter case does not matter.
bool is_work_file(std::string_view name);

// Why a file may not be written as a work file: "it is a link" for a symbolic link, "it is a
// hard link" for a file that has other names too; empty for neither (or no file at all).
std::string link_reason(const FileId& id);

// A work file the run would write through a link: what the run calls it, its name as it lies in
// the working directory, and why (link_reason).
struct LinkedWorkFile {
  std::string what, name, why;
};

// The first of the work files the run writes in the working directory after its marker and its
// report that is a link, each looked up as the run's writing looks it up: the FD.exe test file,
// and for a run that lists a pattern also the call log, the log file, the list file and the
// listing file of a file's length (the tidying's). A list file is named by its unit, which is
// not known yet: every list file of either stem there is looked at.
std::optional<LinkedWorkFile> linked_work_file(const DosNames& names, bool listing);

}  // namespace tessaron
