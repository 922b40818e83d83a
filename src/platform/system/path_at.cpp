#include "platform/system/path_at.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tessaron {

PathAt::PathAt(const std::string& path) : dir_(AT_FDCWD), rest_(path.c_str()) {
  if (path.size() < PATH_MAX) return;
  // The directories are opened only to be walked through (O_PATH): one that may be searched but
  // not read is passed as it is in a path taken whole. A link on the way is followed, as it is there.
  const auto skip_separators = [&path](std::size_t at) {
    while (at < path.size() && path[at] == '/') ++at;
    return at;
  };
  std::size_t at = 0;
  if (path[0] == '/') {
    fd_ = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    at = skip_separators(1);
  }
  while (path.size() - at >= PATH_MAX) {
    // The longest run of whole names from at on that the kernel takes.
    const std::size_t cut = path.rfind('/', at + PATH_MAX - 1);
    if (cut == std::string::npos || cut <= at) {  // one name longer than any path may be
      err_ = ENAMETOOLONG;
      break;
    }
    const std::string part = path.substr(at, cut - at);
    const int next = ::openat(fd_ >= 0 ? fd_ : AT_FDCWD, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) err_ = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = next;
    if (next < 0) break;
    at = skip_separators(cut + 1);
  }
  if (err_ != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  dir_ = fd_ >= 0 ? fd_ : AT_FDCWD;
  walked_ = at < path.size() ? path.substr(at) : ".";
  rest_ = walked_.c_str();
}

PathAt::~PathAt() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tessaron
