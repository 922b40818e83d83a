// The disk as the run reaches it through its DOS names: every call goes on to the disk beneath,
// and each name the run itself adds to a directory or removes from it is told to the directory
// listings, so that a listing no watch keeps true takes the run's own files in without reading
// the directory again (dir_listings.h). The one way by which the run's changes reach them.
#pragma once

#include <string>
#include <utility>

#include "platform/disk.h"
#include "platform/dos/dir_listings.h"

namespace tessaron {

class NotingDisk : public Disk {
 public:
  NotingDisk(Disk& base, DirListings& listings) : base_(base), listings_(listings) {}

  // The calls that add or remove a name: the listings hear of each one made.
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override;
  std::unique_ptr<WriteStream> create_new(const std::string& path, Outcome& err) override;
  Outcome remove(const std::string& path) override;

  // The rest go on unchanged. Each ends what the last look at a directory's version, and the
  // version the run's last change left, may serve (DirListings::other_call): only a change right
  // after a lookup takes that version over.
  FileInfo stat(const std::string& path) override { return quiet().stat(path); }
  FileId file_id(const std::string& path) override { return quiet().file_id(path); }
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override {
    return quiet().open_read(path, err);
  }
  std::unique_ptr<WriteStream> open_scratch(Outcome& err) override { return quiet().open_scratch(err); }
  Outcome list(const std::string& dir, std::vector<DirEntry>& out) override { return quiet().list(dir, out); }
  Outcome set_mtime(const std::string& path, const FileStamp& when) override { return quiet().set_mtime(path, when); }
  std::uint64_t room(const std::string& dir) override { return quiet().room(dir); }
  DirLock lock_dir(const std::string& dir, bool wait) override { return quiet().lock_dir(dir, wait); }
  std::uint64_t open_files_left() override { return base_.open_files_left(); }

  // The path of a regular file that the run has just written and closed, as the unit named it,
  // until the run's next call to the disk: a caller that would ask for what is there (the
  // dating of a channel file right after its close) may take it as that file, so long as a
  // call of its own that fails on the path makes it ask after all.
  void closed(std::string path) { closed_ = std::move(path); }
  const std::string& just_closed() const { return closed_; }

 private:
  Disk& quiet() {
    listings_.other_call();
    closed_.clear();
    return base_;
  }
  Disk& base_;
  DirListings& listings_;
  std::string closed_;
};

}  // namespace tessaron
