#include "platform/real_disk.h"

#include "platform/dir_names.h"
#include "platform/local_instants.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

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
  long long read(char* buf, std::size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return got;
      if (errno != EINTR) return -errno;
    }
  }

 private:
  int fd_;
};

class FdWriter : public WriteStream {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  ~FdWriter() override { FdWriter::close(); }
  int write(const char* buf, std::size_t n) override {
    if (const int e = err_; e != 0) return e;
    while (n > 0) {
      ssize_t put = ::write(fd_, buf, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      buf += put;
      n -= static_cast<std::size_t>(put);
    }
    return 0;
  }
  bool positional() const override { return true; }
  int write_at(const char* buf, std::size_t n, std::uint64_t at) override {
    while (n > 0) {
      const ssize_t put = ::pwrite(fd_, buf, n, static_cast<off_t>(at));
      if (put < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      buf += put;
      n -= static_cast<std::size_t>(put);
      at += static_cast<std::uint64_t>(put);
    }
    return 0;
  }
  int close() override {
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && err_ == 0) err_ = errno;
      fd_ = -1;
    }
    return err_;
  }

 private:
  // The first failure is the one close reports; pieces written at once may fail at once.
  int fail(int e) {
    int none = 0;
    err_.compare_exchange_strong(none, e);
    return e;
  }
  int fd_;
  std::atomic<int> err_ = 0;
};

std::int64_t ns(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

// File systems on which a watch sees every change, because every change passes through this
// machine's kernel. On a network or user-space file system another machine or a server may
// change a directory without the kernel knowing, so there the listings go by the version.
bool local_file_system(const std::string& dir) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return false;
  static constexpr std::array<unsigned long, 14> kLocal = {
      0xEF53,      // ext2, ext3, ext4
      0x58465342,  // xfs
      0x9123683E,  // btrfs
      0x01021994,  // tmpfs
      0x858458F6,  // ramfs
      0xF2F52010,  // f2fs
      0x794C7630,  // overlayfs (changes made through the overlay)
      0x3153464A,  // jfs
      0x52654973,  // reiserfs
      0x2FC12FC1,  // zfs
      0xCA451A4E,  // bcachefs
      0x4D44,      // vfat
      0x2011BAB0,  // exfat
      0x7366746E,  // ntfs3
  };
  const auto type = static_cast<unsigned long>(fs.f_type);
  for (unsigned long t : kLocal)
    if (t == type) return true;
  return false;
}

}  // namespace

RealDisk::~RealDisk() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  if (notify_fd_ >= 0) ::close(notify_fd_);
}

FileInfo RealDisk::stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileInfo{};
  return info_of(st);
}

namespace {

// Opens path with flags, O_NONBLOCK added so that a pipe without its other end or a device
// never keeps the open waiting; keeps the descriptor only when it is a regular file (then
// blocking again), so that what is read or written is a file and not a pipe that waits for ever
// or a device. -1 with err set otherwise: EISDIR for a directory, ENODEV for the rest.
int open_regular(const std::string& path, int flags, int& err) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = errno == ENXIO ? ENODEV : errno;  // ENXIO: a pipe that nobody reads
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return -1;
  }
  // The status flags the descriptor has are the ones it was opened with: of them only O_APPEND
  // and O_NONBLOCK can be set again, so they need not be read back first.
  ::fcntl(fd, F_SETFL, flags & O_APPEND);
  err = 0;
  return fd;
}

}  // namespace

std::unique_ptr<ReadStream> RealDisk::open_read(const std::string& path, int& err) {
  // A record file may be a link to one elsewhere: reading follows links.
  const int fd = open_regular(path, O_RDONLY, err);
  if (fd < 0) return nullptr;
  return std::make_unique<FdReader>(fd);
}

std::unique_ptr<WriteStream> RealDisk::open_write(const std::string& path, bool append, int& err) {
  // Every file written is one of the run's own or a channel file in the working directory; a
  // link of such a name would send the writing elsewhere, so links are not followed.
  const int fd = open_regular(path, O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC), err);
  if (fd < 0) return nullptr;
  return std::make_unique<FdWriter>(fd);
}

std::unique_ptr<WriteStream> RealDisk::create_new(const std::string& path, int& err) {
  // The open succeeds only by making the file, so what it opens is a new regular file: never a
  // pipe or a device that would have to be told from one, and nothing that could keep it waiting.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    err = errno;
    return nullptr;
  }
  err = 0;
  return std::make_unique<FdWriter>(fd);
}

std::unique_ptr<WriteStream> RealDisk::open_scratch(int& err) {
  const char* dir = std::getenv("TMPDIR");
  std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/tessaron-scratch-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    err = errno;
    return nullptr;
  }
  ::unlink(tmpl.c_str());
  err = 0;
  return std::make_unique<FdWriter>(fd);
}

// A directory is never removed: the kernel refuses to unlink one (EISDIR), with no look of ours.
int RealDisk::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

namespace {

// Calls each with every name of a directory but "." and ".."; returns 0, or the error of
// opening the directory.
template <class Each>
int each_name(const std::string& dir, Each&& each) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return errno;
  while (struct dirent* e = ::readdir(d)) {
    if (!is_dot_entry(e->d_name)) each(e->d_name);
  }
  ::closedir(d);
  return 0;
}

}  // namespace

int RealDisk::list(const std::string& dir, std::vector<DirEntry>& out) {
  out.clear();
  const std::string prefix = dir.empty() || dir == "." ? std::string() : dir.back() == '/' ? dir : dir + '/';
  return each_name(dir, [&](const char* name) { out.push_back(DirEntry{name, stat(prefix + name)}); });
}

bool RealDisk::seen_size(const std::string& dir, std::uint64_t& size) const {
  if (seen_.path != (dir.empty() ? "." : dir)) return false;
  size = seen_.size;
  return true;
}

int RealDisk::names(const std::string& dir, NameSink& out) {
  std::uint64_t size = 0;
  return read_dir_names(dir, listing_threads_, out, seen_size(dir, size) ? &size : nullptr);
}

std::uint64_t RealDisk::room(const std::string& dir) {
  struct statvfs vfs {};
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return kNoLimit;
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

bool RealDisk::dir_version(const std::string& dir, DirVersion& out) {
  struct stat st {};
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  seen_ = SeenDir{dir.empty() ? "." : dir, static_cast<std::uint64_t>(st.st_size)};
  out.dev = static_cast<std::uint64_t>(st.st_dev);
  out.ino = static_cast<std::uint64_t>(st.st_ino);
  out.mtime_ns = ns(st.st_mtim);
  out.ctime_ns = ns(st.st_ctim);
  return true;
}

// A change gets the file system's time, cut to its tick: FAT keeps the last write to 2 seconds,
// others to the second or finer, and the kernel's timestamp clock lags the real one by up to a
// scheduler tick; a file server's clock may also be a little off. A directory whose last change
// lies more than 3 seconds back cannot be changed again without another version.
bool RealDisk::settled(const DirVersion& v) {
  constexpr std::int64_t kTick = 3'000'000'000;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return ns(now) - std::max(v.mtime_ns, v.ctime_ns) > kTick;
}

// The kernel reports each name added to or removed from a watched directory, by any process,
// before the call that made the change returns; so a change that has been made is in the queue
// by the time take_changes reads it.
int RealDisk::watch(const std::string& dir) {
  if (watches_ended_) return -1;
  const std::string d = dir.empty() ? "." : dir;
  std::uint64_t size = 0;
  if (!seen_size(d, size)) {
    struct stat st {};
    if (::stat(d.c_str(), &st) != 0) return -1;
    size = static_cast<std::uint64_t>(st.st_size);
  }
  if (size < watch_from_) return -1;
  if (notify_fd_ < 0) {
    if (notify_failed_) return -1;
    notify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_fd_ < 0) {
      notify_failed_ = true;  // no more watches for this process (a limit): listings go by the version
      return -1;
    }
  }
  if (!local_file_system(d)) return -1;
  const int wd = ::inotify_add_watch(notify_fd_, d.c_str(),
                                     IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
  if (wd < 0) return -1;
  if (std::find(watches_.begin(), watches_.end(), wd) == watches_.end()) watches_.push_back(wd);
  return wd;
}

void RealDisk::end_watches() {
  // The kernel reports each removal (IN_IGNORED), which take_changes passes on as a watch's end.
  for (const int wd : watches_) ::inotify_rm_watch(notify_fd_, wd);
  watches_.clear();
  watches_ended_ = true;
}

bool RealDisk::take_changes(std::vector<DirChange>& out) {
  out.clear();
  if (notify_fd_ < 0) return true;
  bool complete = true;
  alignas(struct inotify_event) char buf[1 << 16];
  for (;;) {
    const ssize_t got = ::read(notify_fd_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EAGAIN: nothing more
    for (ssize_t at = 0; at < got;) {
      struct inotify_event ev {};
      std::memcpy(&ev, buf + at, sizeof ev);
      const char* name = buf + at + sizeof ev;
      at += static_cast<ssize_t>(sizeof ev + ev.len);
      if (ev.mask & IN_Q_OVERFLOW) {
        complete = false;
      } else if (ev.mask & (IN_IGNORED | IN_UNMOUNT)) {
        out.push_back(DirChange{ev.wd, {}, false});
      } else if (ev.len > 0) {
        out.push_back(DirChange{ev.wd, std::string(name, ::strnlen(name, ev.len)),
                                (ev.mask & (IN_CREATE | IN_MOVED_TO)) != 0});
      }
    }
  }
  return complete;
}

// The stamp's fold picks between the two instants of a local time the clock shows twice. A
// local time the clock skips names no instant; mktime makes of it what it always has.
int RealDisk::set_mtime(const std::string& path, const FileStamp& when) {
  const std::vector<std::time_t> instants = instants_of(when);
  std::time_t t = 0;
  if (!instants.empty()) {
    t = when.fold != 0 ? instants.back() : instants.front();
  } else {
    std::tm tm = tm_of(when);
    t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return EINVAL;
  }
  struct timespec ts[2];
  ts[0].tv_sec = t;
  ts[0].tv_nsec = 0;
  ts[1] = ts[0];
  return ::utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0 ? 0 : errno;
}

// The lock is taken on the directory itself, not on a file in it: it leaves nothing behind in the
// directory, and a descriptor of a directory can be had wherever the directory can be read.
DirLock RealDisk::lock_dir(const std::string& dir, bool wait) {
  if (lock_fd_ < 0) {
    lock_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
