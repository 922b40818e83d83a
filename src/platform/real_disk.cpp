#include "platform/real_disk.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace tessaron {

namespace {

FileStamp to_stamp(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return FileStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

FileInfo info_of(const struct stat& st) {
  FileInfo fi;
  fi.kind = S_ISREG(st.st_mode) ? Kind::Regular : S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Other;
  fi.size = static_cast<std::uint64_t>(st.st_size);
  fi.mtime = to_stamp(st.st_mtime);
  return fi;
}

class FdReader : public ReadStream {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  ~FdReader() override { ::close(fd_); }
  int fd() const { return fd_; }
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
    if (err_ != 0) return err_;
    while (n > 0) {
      ssize_t put = ::write(fd_, buf, n);
      if (put < 0) {
        if (errno == EINTR) continue;
        return err_ = errno;
      }
      buf += put;
      n -= static_cast<std::size_t>(put);
    }
    return 0;
  }
  // Copies inside the kernel (copy_file_range) and writes from bytes what the kernel will not
  // copy. A refusal that depends on the files (another file system, a kind of file the call does
  // not serve, an old kernel) holds for the stream's life, so the call is not tried again.
  int copy_from(const ReadStream& src, std::uint64_t at, const char* bytes, std::size_t n) override {
    if (err_ != 0) return err_;
    const auto* in = dynamic_cast<const FdReader*>(&src);
    std::size_t done = 0;
    if (in && kernel_copies_) {
      auto off = static_cast<off64_t>(at);
      while (done < n) {
        const ssize_t k = ::copy_file_range(in->fd(), &off, fd_, nullptr, n - done, 0);
        if (k > 0) {
          done += static_cast<std::size_t>(k);
          continue;
        }
        if (k == 0) break;  // the source was cut short after it was read: the rest from bytes
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS || errno == EBADF ||
            errno == ETXTBSY || errno == EPERM || errno == ESPIPE) {
          kernel_copies_ = false;
          break;
        }
        return err_ = errno;
      }
    }
    return done == n ? 0 : write(bytes + done, n - done);
  }
  int close() override {
    if (fd_ >= 0) {
      if (::close(fd_) != 0 && err_ == 0) err_ = errno;
      fd_ = -1;
    }
    return err_;
  }

 private:
  int fd_;
  int err_ = 0;
  bool kernel_copies_ = true;
};

}  // namespace

FileInfo RealDisk::stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileInfo{};
  return info_of(st);
}

std::unique_ptr<ReadStream> RealDisk::open_read(const std::string& path, int& err) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    err = EISDIR;
    return nullptr;
  }
  err = 0;
  return std::make_unique<FdReader>(fd);
}

std::unique_ptr<WriteStream> RealDisk::open_write(const std::string& path, bool append, int& err) {
  changed();
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = ::open(path.c_str(), flags, 0666);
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

int RealDisk::remove(const std::string& path) {
  changed();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

int RealDisk::list(const std::string& dir, std::vector<DirEntry>& out) {
  out.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return errno;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = name;
    if (!dir.empty() && dir != ".") full.insert(0, dir.back() == '/' ? dir : dir + '/');
    out.push_back(DirEntry{name, stat(full)});
  }
  ::closedir(d);
  return 0;
}

int RealDisk::names(const std::string& dir, std::vector<std::string>& out) {
  out.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return errno;
  while (struct dirent* e = ::readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    out.emplace_back(n);
  }
  ::closedir(d);
  return 0;
}

std::uint64_t RealDisk::room(const std::string& dir) {
  struct statvfs vfs {};
  if (::statvfs(dir.empty() ? "." : dir.c_str(), &vfs) != 0) return kNoLimit;
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

int RealDisk::set_mtime(const std::string& path, const FileStamp& when) {
  std::tm tm{};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  tm.tm_sec = when.second;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return EINVAL;
  struct timespec ts[2];
  ts[0].tv_sec = t;
  ts[0].tv_nsec = 0;
  ts[1] = ts[0];
  return ::utimensat(AT_FDCWD, path.c_str(), ts, 0) == 0 ? 0 : errno;
}

}  // namespace tessaron
