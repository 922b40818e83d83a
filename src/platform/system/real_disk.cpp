#include "platform/system/real_disk.h"

#include "platform/system/dir_names.h"
#include "platform/system/local_instants.h"
#include "platform/system/path_at.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace tessaron {

namespace {

FileInfo info_of(const struct stat& st) {
  FileInfo fi;
  fi.kind = S_ISREG(st.st_mode) ? Kind::Regular : S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Other;
  fi.size = static_cast<std::uint64_t>(st.st_size);
  fi.mtime = local_stamp(st.st_mtime);
  return fi;
}

class FdReader : public ReadStream {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  ~FdReader() override { ::close(fd_); }
  Outcome read(char* buf, std::size_t n, std::size_t& got) override {
    got = 0;
    for (;;) {
      const ssize_t k = ::read(fd_, buf, n);
      if (k >= 0) {
        got = static_cast<std::size_t>(k);
        return Outcome::Ok;
      }
      if (errno != EINTR) return outcome_of_errno(errno);
    }
  }
  bool positional() const override { return true; }
  Outcome read_at(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) override {
    got = 0;
    for (;;) {
      const ssize_t k = ::pread(fd_, buf, n, static_cast<off_t>(at));
      if (k >= 0) {
        got = static_cast<std::size_t>(k);
        return Outcome::Ok;
      }
      if (errno != EINTR) return outcome_of_errno(errno);
    }
  }

 private:
  int fd_;
};

class FdWriter : public WriteStream {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  ~FdWriter() override { (void)FdWriter::close(); }  // a stream not closed by its owner was given up
  Outcome write(const char* buf, std::size_t n) override {
    if (!err_.ok()) return err_;
    while (n > 0) {
      ssize_t put = ::write(fd_, buf, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return err_ = outcome_of_errno(errno);
      }
      buf += put;
      n -= static_cast<std::size_t>(put);
    }
    return Outcome::Ok;
  }
  Outcome close() override {
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && err_.ok()) err_ = outcome_of_errno(errno);
      fd_ = -1;
    }
    return err_;
  }

 private:
  int fd_;
  Outcome err_;
};

}  // namespace

RealDisk::~RealDisk() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Every path is taken through PathAt, so that a path of any length names its file.
FileInfo RealDisk::stat(const std::string& path) {
  struct stat st {};
  const PathAt at(path);
  if (!at.ok() || ::fstatat(at.dir(), at.rest(), &st, 0) != 0) return FileInfo{};
  return info_of(st);
}

FileId RealDisk::file_id(const std::string& path) {
  struct stat st {};
  const PathAt at(path);
  if (!at.ok() || ::fstatat(at.dir(), at.rest(), &st, AT_SYMLINK_NOFOLLOW) != 0) return FileId{};
  const auto ns = [](const struct timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  FileId id;
  id.exists = true;
  id.regular = S_ISREG(st.st_mode);
  id.symlink = S_ISLNK(st.st_mode);
  id.dev = static_cast<std::uint64_t>(st.st_dev);
  id.ino = static_cast<std::uint64_t>(st.st_ino);
  id.links = static_cast<std::uint64_t>(st.st_nlink);
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.mtime_ns = ns(st.st_mtim);
  id.ctime_ns = ns(st.st_ctim);
  return id;
}

namespace {

// Opens path with flags, O_NONBLOCK added so that a pipe without its other end or a device
// never keeps the open waiting; keeps the descriptor only when it is a regular file (then
// blocking again), so that what is read or written is a file and not a pipe that waits for ever
// or a device. -1 with err set otherwise: IsDirectory for a directory, IsDevice for the rest. st
// receives what the descriptor stands for.
int open_regular(const std::string& path, int flags, Outcome& err, struct stat& st) {
  const PathAt at(path);
  if (!at.ok()) {
    err = at.err();
    return -1;
  }
  const int fd = ::openat(at.dir(), at.rest(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = errno == ENXIO ? Outcome::IsDevice : outcome_of_errno(errno);  // ENXIO: a pipe that nobody reads
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? Outcome::IsDirectory : Outcome::IsDevice;
    ::close(fd);
    return -1;
  }
  // The status flags the descriptor has are the ones it was opened with: of them only O_APPEND
  // and O_NONBLOCK can be set again, so they need not be read back first.
  ::fcntl(fd, F_SETFL, flags & O_APPEND);
  err = Outcome::Ok;
  return fd;
}

}  // namespace

std::unique_ptr<ReadStream> RealDisk::open_read(const std::string& path, Outcome& err) {
  // A record file may be a link to one elsewhere: reading follows links.
  struct stat st {};
  const int fd = open_regular(path, O_RDONLY, err, st);
  if (fd < 0) return nullptr;
  return std::make_unique<FdReader>(fd);
}

std::unique_ptr<WriteStream> RealDisk::open_write(const std::string& path, bool append, Outcome& err) {
  // Every file written is one of the run's own or a channel file in the working directory; a
  // link of such a name would send the writing elsewhere, so links are not followed. A file of
  // other names too (a hard link) would carry what is written to them: it is told by the
  // descriptor, before anything of it is emptied, so the file looked at is the file refused.
  // (A name another process links to it after the open would still see the writing.)
  struct stat st {};
  const int fd = open_regular(path, O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : 0), err, st);
  if (fd < 0) return nullptr;
  if (st.st_nlink > 1) {
    ::close(fd);
    err = Outcome::HardLink;
    return nullptr;
  }
  // Only a file that holds something is emptied: emptying a file makes the file system write it
  // out at its close (ext4 takes it for a file replaced in place), which a file just made, or
  // empty, does not need.
  if (!append && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    err = outcome_of_errno(errno);
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdWriter>(fd);
}

std::unique_ptr<WriteStream> RealDisk::create_new(const std::string& path, Outcome& err) {
  // The open succeeds only by making the file, so what it opens is a new regular file: never a
  // pipe or a device that would have to be told from one, and nothing that could keep it waiting.
  const PathAt at(path);
  const int fd = !at.ok() ? -1 : ::openat(at.dir(), at.rest(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = !at.ok() ? at.err() : outcome_of_errno(errno);
    return nullptr;
  }
  err = Outcome::Ok;
  return std::make_unique<FdWriter>(fd);
}

std::unique_ptr<WriteStream> RealDisk::open_scratch(Outcome& err) {
  const char* dir = std::getenv("TMPDIR");
  std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/tessaron-scratch-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    err = outcome_of_errno(errno);
    return nullptr;
  }
  ::unlink(tmpl.c_str());
  err = Outcome::Ok;
  return std::make_unique<FdWriter>(fd);
}

// A directory is never removed: the kernel refuses to unlink one (IsDirectory), with no look of
// ours.
Outcome RealDisk::remove(const std::string& path) {
  const PathAt at(path);
  if (!at.ok()) return at.err();
  return ::unlinkat(at.dir(), at.rest(), 0) == 0 ? Outcome::Ok : outcome_of_errno(errno);
}

namespace {

// Calls each with every name of a directory but "." and ".."; returns Ok, or the failure of
// opening the directory.
template <class Each>
Outcome each_name(const std::string& dir, Each&& each) {
  const std::string path = dir.empty() ? "." : dir;
  const PathAt at(path);
  if (!at.ok()) return at.err();
  const int fd = ::openat(at.dir(), at.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return outcome_of_errno(errno);
  DIR* d = ::fdopendir(fd);
  if (!d) {
    const Outcome e = outcome_of_errno(errno);
    ::close(fd);
    return e;
  }
  while (struct dirent* e = ::readdir(d)) {
    if (!is_dot_entry(e->d_name)) each(e->d_name);
  }
  ::closedir(d);
  return Outcome::Ok;
}

}  // namespace

Outcome RealDisk::list(const std::string& dir, std::vector<DirEntry>& out) {
  out.clear();
  const std::string prefix = dir.empty() || dir == "." ? std::string() : dir.back() == '/' ? dir : dir + '/';
  return each_name(dir, [&](const char* name) { out.push_back(DirEntry{name, stat(prefix + name)}); });
}

std::uint64_t RealDisk::room(const std::string& dir) {
  struct statvfs vfs {};
  const std::string path = dir.empty() ? "." : dir;
  const PathAt at(path);
  if (!at.walked()) {
    if (::statvfs(path.c_str(), &vfs) != 0) return kNoLimit;
  } else {
    const int fd = !at.ok() ? -1 : ::openat(at.dir(), at.rest(), O_PATH | O_CLOEXEC);
    if (fd < 0) return kNoLimit;
    const int got = ::fstatvfs(fd, &vfs);
    ::close(fd);
    if (got != 0) return kNoLimit;
  }
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::uint64_t RealDisk::open_files_left() {
  struct rlimit lim {};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return kNoLimit;
  // The descriptors open now, as the process's table of them lists them (less the one the
  // listing itself takes); where it cannot be read, each number up to the limit is asked for.
  std::uint64_t open = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (const struct dirent* e = ::readdir(d))
      if (!is_dot_entry(e->d_name)) ++open;
    ::closedir(d);
    if (open > 0) --open;
  } else {
    const int most = static_cast<int>(std::min<rlim_t>(lim.rlim_cur, 1 << 16));
    for (int fd = 0; fd < most; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) ++open;
  }
  return lim.rlim_cur > open ? static_cast<std::uint64_t>(lim.rlim_cur) - open : 0;
}

// The stamp's fold picks between the two instants of a local time the clock shows twice. A
// local time the clock skips names no instant; mktime gives the instant the zone's offset before
// the skip makes of it. A file
// system brings a time it cannot hold to the nearest one it can (ext4 before 1901, FAT before
// 1980), without a word: the time is read back, and one that did not take is an overflow. FAT
// keeps times to the even second, which takes an odd second down and is no overflow.
Outcome RealDisk::set_mtime(const std::string& path, const FileStamp& when) {
  const std::vector<std::time_t> instants = instants_of(when);
  std::time_t t = 0;
  if (!instants.empty()) {
    t = when.fold != 0 ? instants.back() : instants.front();
  } else {
    std::tm tm = tm_of(when);
    t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return outcome_of_errno(EINVAL);
  }
  struct timespec ts[2];
  ts[0].tv_sec = t;
  ts[0].tv_nsec = 0;
  ts[1] = ts[0];
  const PathAt at(path);
  if (!at.ok()) return at.err();
  if (::utimensat(at.dir(), at.rest(), ts, 0) != 0) return outcome_of_errno(errno);
  struct stat st {};
  if (::fstatat(at.dir(), at.rest(), &st, 0) != 0) return outcome_of_errno(errno);
  return st.st_mtim.tv_sec <= t && t - st.st_mtim.tv_sec < 2 ? Outcome::Ok : outcome_of_errno(EOVERFLOW);
}

// The lock is taken on the directory itself, not on a file in it: it leaves nothing behind in the
// directory, and a descriptor of a directory can be had wherever the directory can be read.
DirLock RealDisk::lock_dir(const std::string& dir, bool wait) {
  if (lock_fd_ < 0) {
    const std::string path = dir.empty() ? "." : dir;
    const PathAt at(path);
    lock_fd_ = !at.ok() ? -1 : ::openat(at.dir(), at.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ < 0) return DirLock::Unavailable;
  }
  for (;;) {
    if (::flock(lock_fd_, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return DirLock::Taken;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return DirLock::Busy;
    ::close(lock_fd_);
    lock_fd_ = -1;
    return DirLock::Unavailable;
  }
}

}  // namespace tessaron
