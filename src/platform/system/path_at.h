// A host path of any length as the system's calls take it. The kernel refuses a path of
// PATH_MAX characters or more (ENAMETOOLONG), however short each of its names is; such a path is
// reached a part at a time instead: the directories along it are opened in runs shorter than the
// limit, each below the one before, and the call is made on the rest, relative to the last
// directory opened (the *at calls). A shorter path is taken as it stands, with no call of its own.
#pragma once

#include <fcntl.h>

#include <string>

#include "platform/outcome.h"

namespace tessaron {

class PathAt {
 public:
  // path must outlive this.
  explicit PathAt(const std::string& path);
  ~PathAt();
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;
  // Whether the rest can be reached: false when a directory on the way could not be opened.
  bool ok() const { return err_ == 0; }
  // The directory the rest is taken from: AT_FDCWD for a path short enough, otherwise a
  // descriptor of the directory reached.
  int dir() const { return dir_; }
  // The rest of the path below dir ("." for the directory itself).
  const char* rest() const { return rest_; }
  // Why it cannot: the failure of the open that failed.
  Outcome err() const { return outcome_of_errno(err_); }
  // Whether the path was reached a part at a time.
  bool walked() const { return fd_ >= 0 || err_ != 0; }

 private:
  int dir_;
  int fd_ = -1;  // the descriptor dir holds, when it is one of ours
  int err_ = 0;
  const char* rest_;    // into path, or into walked_
  std::string walked_;  // the rest of a path reached a part at a time
};

}  // namespace tessaron
