// The operating system's side of the directory listings: versions from stat, the kernel's
// reports of changed names (inotify), and names read with getdents64, a large ext4 directory in
// ranges of its name hash on several threads (dir_names.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dir_watcher.h"

namespace tessaron {

class RealDirWatcher : public DirWatcher {
 public:
  RealDirWatcher() = default;
  ~RealDirWatcher() override;
  RealDirWatcher(const RealDirWatcher&) = delete;
  RealDirWatcher& operator=(const RealDirWatcher&) = delete;
  bool dir_version(const std::string& dir, DirVersion& out) override;
  bool settled(const DirVersion& v) override;
  Outcome names(const std::string& dir, NameSink& out) override;
  // The threads that may read one directory's names at once (1 by default).
  void set_listing_threads(unsigned n) { listing_threads_ = n < 1 ? 1 : n; }
  // A watch is begun only on a directory of at least watch_from bytes: by default one that takes
  // more than a block of 4 KiB, a hundred names or more. A smaller one (a station's few record
  // files) is read again at little cost when its version says that someone else changed it, and
  // a process that made no change queue does not wait for the kernel to take one down at its end;
  // a larger one, read again for each name looked up while its last change is recent, would cost
  // the run a read of all its names for every channel file.
  int watch(const std::string& dir) override;
  void set_watch_from(std::uint64_t bytes) { watch_from_ = bytes; }
  bool take_changes(std::vector<DirChange>& out) override;
  // Removing the watches a little before the queue is closed spares the process's end a wait of
  // the kernel's (some 15 ms in about half the runs on this machine): the close waits for the
  // kernel to be done with the watches it removes itself, and with those removed just before.
  void end_watches() override;

 private:
  // The size of the directory whose version was read last, by its path: whether a directory is
  // large enough to watch, and how much room its names take, are judged by it without another
  // look. A hint of cost only; what is read or watched does not depend on it.
  struct SeenDir {
    std::string path;
    std::uint64_t size = 0;
  };
  bool seen_size(const std::string& dir, std::uint64_t& size) const;
  SeenDir seen_;
  int notify_fd_ = -1;  // the kernel's change queue for the watched directories
  bool notify_failed_ = false;
  unsigned listing_threads_ = 1;
  std::vector<int> watches_;  // the watches begun and not ended
  bool watches_ended_ = false;
  std::uint64_t watch_from_ = 4096 + 1;  // more than one block of names
};

}  // namespace tessaron
