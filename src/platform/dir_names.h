// Reading the names of a directory, on several threads where the file system lets a directory be
// read in independent parts.
#pragma once

#include <string>
#include <vector>

namespace tessaron {

// Appends the names in dir but "." and ".." to out, in no particular order: 0, or the error of
// opening the directory. With threads above 1, a large directory whose entries the file system
// keeps in hash order (ext4's indexed directories) is read in that many ranges of the hash at
// once, since there reading the names costs as much in the kernel as everything else a run in
// such a directory does; every other directory is read from start to end.
int read_dir_names(const std::string& dir, unsigned threads, std::vector<std::string>& out);

}  // namespace tessaron
