// The operating system's disk: its files. What the directory listings learn beside them is the
// real directory watcher's (real_dir_watcher.h).
#pragma once

#include "platform/disk.h"

namespace tessaron {

class RealDisk : public Disk {
 public:
  RealDisk() = default;
  ~RealDisk() override;
  RealDisk(const RealDisk&) = delete;
  RealDisk& operator=(const RealDisk&) = delete;
  FileInfo stat(const std::string& path) override;
  FileId file_id(const std::string& path) override;
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override;
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override;
  std::unique_ptr<WriteStream> create_new(const std::string& path, Outcome& err) override;
  std::unique_ptr<WriteStream> open_scratch(Outcome& err) override;
  Outcome remove(const std::string& path) override;
  Outcome list(const std::string& dir, std::vector<DirEntry>& out) override;
  Outcome set_mtime(const std::string& path, const FileStamp& when) override;
  std::uint64_t room(const std::string& dir) override;
  // The soft limit of descriptors (RLIMIT_NOFILE) less the ones open now.
  std::uint64_t open_files_left() override;
  // An advisory lock (flock) on the directory itself, held on a descriptor of this disk.
  DirLock lock_dir(const std::string& dir, bool wait) override;

 private:
  int lock_fd_ = -1;
};

}  // namespace tessaron
