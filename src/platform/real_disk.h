// The operating system's disk.
#pragma once

#include "platform/disk.h"

namespace tessaron {

class RealDisk : public Disk {
 public:
  FileInfo stat(const std::string& path) override;
  std::unique_ptr<ReadStream> open_read(const std::string& path, int& err) override;
  // Without append an existing file is emptied; a symbolic link as the last name fails with err
  // set.
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, int& err) override;
  // The file is unlinked once made, so its space is freed when the stream closes.
  std::unique_ptr<WriteStream> open_scratch(int& err) override;
  int remove(const std::string& path) override;
  int list(const std::string& dir, std::vector<DirEntry>& out) override;
  int names(const std::string& dir, std::vector<std::string>& out) override;
  int set_mtime(const std::string& path, const FileStamp& when) override;
  // Gives kNoLimit when the file system cannot be asked.
  std::uint64_t room(const std::string& dir) override;
};

}  // namespace tessaron
