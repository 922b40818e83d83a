#include "platform/disk.h"

namespace tessaron {

// A disk that shares no directory with other processes (one held in memory) has no lock to
// give; the operating system's disk takes a real one.
DirLock Disk::lock_dir(const std::string&, bool) { return DirLock::Unavailable; }

}  // namespace tessaron
