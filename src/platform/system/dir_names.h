// Reading the names of a directory, on several threads where the file system lets a directory be
// read in independent parts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dir_watcher.h"

namespace tessaron {

// Whether a directory entry's name is "." or "..", which stand for no file of the directory.
inline bool is_dot_entry(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Hands the names in dir but "." and ".." to out: 0, or an error number (of opening the
// directory or of reading it). With threads above 1, a large directory whose entries the file system keeps in hash
// order (ext4's indexed directories) is read in that many ranges of the hash at once, at most eight, since there
// reading the names costs the kernel as much as all else a run in such a directory does: each part goes to out from the
// thread that read it. Every other directory is read from start to end, in one part. size, when given, is the
// directory's size as just read by its path, which spares looking at it again once open.
int read_dir_names(const std::string& dir, unsigned threads, NameSink& out, const std::uint64_t* size = nullptr);

}  // namespace tessaron
