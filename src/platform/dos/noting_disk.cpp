#include "platform/dos/noting_disk.h"

namespace tessaron {

std::unique_ptr<WriteStream> NotingDisk::open_write(const std::string& path, bool append, int& err) {
  closed_.clear();
  const DirListings::OwnChange c = listings_.before_change(path);
  std::unique_ptr<WriteStream> w = base_.open_write(path, append, err);
  if (w) listings_.after_change(c, true);
  return w;
}

std::unique_ptr<WriteStream> NotingDisk::create_new(const std::string& path, int& err) {
  closed_.clear();
  const DirListings::OwnChange c = listings_.before_change(path);
  std::unique_ptr<WriteStream> w = base_.create_new(path, err);
  if (w) listings_.after_change(c, true);
  return w;
}

int NotingDisk::remove(const std::string& path) {
  closed_.clear();
  const DirListings::OwnChange c = listings_.before_change(path);
  const int err = base_.remove(path);
  if (err == 0) listings_.after_change(c, false);
  return err;
}

}  // namespace tessaron
