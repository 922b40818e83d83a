// A chain of directories on the real disk whose path is longer than the system's path limit
// (PATH_MAX), below a directory of the test's: made, filled and removed a directory at a time
// through descriptors (mkdirat, openat, unlinkat), since no call takes such a path whole.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <string>
#include <vector>

namespace tessaron::testing {

class DeepDir {
 public:
  // Directories of 200-character names below base until their path (from base) holds more than
  // length characters. ok() tells whether all could be made.
  DeepDir(const std::string& base, std::size_t length) {
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok_ = fd >= 0;
    fds_.push_back(fd);
    for (int k = 0; ok_ && path_.size() <= length; ++k) {
      const std::string name = "level" + std::to_string(k) + std::string(200, 'd');
      ok_ = ::mkdirat(fd, name.c_str(), 0755) == 0 &&
            (fd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0;
      if (!ok_) break;
      names_.push_back(name);
      fds_.push_back(fd);
      path_ += (path_.empty() ? "" : "/") + name;
    }
  }
  ~DeepDir() {
    // From the deepest up: each directory's files, then the directory itself.
    for (std::size_t k = fds_.size(); k-- > 1;) {
      clear(fds_[k]);
      ::unlinkat(fds_[k - 1], names_[k - 1].c_str(), AT_REMOVEDIR);
    }
    for (const int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  DeepDir(const DeepDir&) = delete;
  DeepDir& operator=(const DeepDir&) = delete;

  bool ok() const { return ok_; }
  // The deepest directory's path from base.
  const std::string& path() const { return path_; }
  // Writes a file into the deepest directory, last written at instant t; false when it could not.
  bool put(const std::string& name, const std::string& content, std::time_t t) const {
    const int fd = ::openat(fds_.back(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool done = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    const timespec times[2] = {{t, 0}, {t, 0}};
    done = ::futimens(fd, times) == 0 && done;
    return ::close(fd) == 0 && done;
  }
  // Whether a name stands in the deepest directory.
  bool has(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fds_.back(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

 private:
  // Removes every file of the directory fd (it holds no directories once the one below is gone).
  static void clear(int fd) {
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!d) return;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& n : names) ::unlinkat(fd, n.c_str(), 0);
  }
  bool ok_ = false;
  std::vector<int> fds_;  // base, then each directory made
  std::vector<std::string> names_;
  std::string path_;
};

}  // namespace tessaron::testing
