// The removal of a file that the run has examined: it removes that file and no other.
#pragma once

#include <string>

#include "platform/disk.h"

namespace tessaron {

// Removes the file at the host path when it is still the file examined: a new look, right
// before the removal, must give the same file with the same names, size, write and change times.
// So a line another process added since the examination, a file put in its place, or a link
// made to it keeps the file where it is. Between that look and the removal lies one call to the
// system, in which another process may still change the file: no lock that only this program
// takes can close it. Returns whether the file was removed.
bool remove_examined(Disk& disk, const std::string& path, const FileId& examined);

}  // namespace tessaron
