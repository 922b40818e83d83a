// Reading the names of a directory, on several threads where the file system lets a directory be
// read in independent parts.
#pragma once

#include <string>

namespace tessaron {

// Appends the names in dir but "." and ".." to out, each ended by a NUL, in no particular order:
// 0, or an error number (of opening the directory, or of reading it, and out is then as it was).
// With threads above 1, a large directory whose entries the file system keeps in hash order
// (ext4's indexed directories) is read in that many ranges of the hash at once, at most four,
// since there reading the names costs the kernel as much as all else a run in such a directory
// does; every other directory is read from start to end.
int read_dir_names(const std::string& dir, unsigned threads, std::string& out);

}  // namespace tessaron
