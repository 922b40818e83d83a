/*
 * Brackets each change of a name with two calls to the listings: before_change ahead of the disk
 * call, then after_change, given what the first returned, once the disk has succeeded.
 */
#include "platform/dos/noting_disk.h"

namespace tessaron {

std::unique_ptr<WriteStream> NotingDisk::open_write(const std::string& path, bool append, Outcome& err) {
  closed_.clear();
  const DirListings::OwnChange c = listings_.before_change(path);
  std::unique_ptr<WriteStream> w = base_.open_write(path, append, err);
  if (w) listings_.after_change(c, true);
  return w;
}

std::unique_ptr<WriteStream> NotingDisk::create_new(const std::string& path, Outcome& err) {
  closed_.clear();
  const DirListings::OwnChange c = listings_.before_change(path);
  std::unique_ptr<WriteStream> w = base_.create_new(path, err);
  if (w) listings_.after_change(c, true);
  return w;
}

Outcome NotingDisk::remove(const std::string& path) {
  // Forgotten before the attempt, so a failed removal also ends what just_closed() offers.
  closed_.clear();
  const DirListings::OwnChange c = listings_.before_change(path);
  const Outcome err = base_.remove(path);
  if (err.ok()) listings_.after_change(c, false);
  return err;
}

}  // namespace tessaron
