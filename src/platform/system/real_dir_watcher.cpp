#include "platform/system/real_dir_watcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/system/dir_names.h"
#include "platform/system/path_at.h"

namespace tessaron {

namespace {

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

RealDirWatcher::~RealDirWatcher() {
  if (notify_fd_ >= 0) ::close(notify_fd_);
}

bool RealDirWatcher::seen_size(const std::string& dir, std::uint64_t& size) const {
  if (seen_.path != (dir.empty() ? "." : dir)) return false;
  size = seen_.size;
  return true;
}

Outcome RealDirWatcher::names(const std::string& dir, NameSink& out) {
  std::uint64_t size = 0;
  return outcome_of_errno(read_dir_names(dir, listing_threads_, out, seen_size(dir, size) ? &size : nullptr));
}

bool RealDirWatcher::dir_version(const std::string& dir, DirVersion& out) {
  struct stat st {};
  const std::string path = dir.empty() ? "." : dir;
  const PathAt at(path);
  if (!at.ok() || ::fstatat(at.dir(), at.rest(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) return false;
  seen_ = SeenDir{path, static_cast<std::uint64_t>(st.st_size)};
  out.dev = static_cast<std::uint64_t>(st.st_dev);
  out.ino = static_cast<std::uint64_t>(st.st_ino);
  out.mtime_ns = ns(st.st_mtim);
  out.ctime_ns = ns(st.st_ctim);
  out.size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

// A change gets the file system's time, cut to its tick: FAT keeps the last write to 2 seconds,
// others to the second or finer, and the kernel's timestamp clock lags the real one by up to a
// scheduler tick; a file server's clock may also be a little off. A directory whose last change
// lies more than 3 seconds back cannot be changed again without another version.
bool RealDirWatcher::settled(const DirVersion& v) {
  constexpr std::int64_t kTick = 3'000'000'000;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return ns(now) - std::max(v.mtime_ns, v.ctime_ns) > kTick;
}

// The kernel reports each name added to or removed from a watched directory, by any process,
// before the call that made the change returns; so a change that has been made is in the queue
// by the time take_changes reads it.
int RealDirWatcher::watch(const std::string& dir) {
  if (watches_ended_) return -1;
  const std::string d = dir.empty() ? "." : dir;
  // The kernel takes a watch by path only, and a path too long for it (reached a part at a time,
  // path_at.h) is no path it takes: such a directory's listing goes by the version.
  if (PathAt(d).walked()) return -1;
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
  const int wd =
      ::inotify_add_watch(notify_fd_, d.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
  if (wd < 0) return -1;
  if (std::find(watches_.begin(), watches_.end(), wd) == watches_.end()) watches_.push_back(wd);
  return wd;
}

void RealDirWatcher::end_watches() {
  // The kernel reports each removal (IN_IGNORED), which take_changes passes on as a watch's end.
  for (const int wd : watches_) ::inotify_rm_watch(notify_fd_, wd);
  watches_.clear();
  watches_ended_ = true;
}

bool RealDirWatcher::take_changes(std::vector<DirChange>& out) {
  out.clear();
  if (notify_fd_ < 0) return true;
  bool complete = true;
  alignas(struct inotify_event) char buf[1 << 16];
  for (;;) {
    const ssize_t got = ::read(notify_fd_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EAGAIN: nothing more
    // A read takes every report queued that fits: one that left room for the longest report
    // took them all, and a report queued after it is as one queued after a further read.
    const bool all = static_cast<std::size_t>(got) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buf;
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
        out.push_back(
            DirChange{ev.wd, std::string(name, ::strnlen(name, ev.len)), (ev.mask & (IN_CREATE | IN_MOVED_TO)) != 0});
      }
    }
    if (all) break;
  }
  return complete;
}

}  // namespace tessaron
