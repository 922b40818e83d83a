// A disk held in memory, for tests: files, directories and last-write times, with an optional
// capacity so that a full disk can be shown, and its own side of the directory listings (the
// versions of its directories and reports of the names that change in them). Paths are "/"
// separated; a relative path is taken from the root, which serves as the working directory. Its
// streams may be written from worker threads while the run goes on with the disk.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dir_watcher.h"
#include "platform/disk.h"

namespace tessaron {

class MemoryDisk : public Disk, public DirWatcher {
 public:
  MemoryDisk();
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

  // Its own directory watcher: every change made to it, by the run or by a test's set-up, is
  // seen, as the kernel sees every change on a local disk.
  //
  // A directory's version holds its number and its last change to the second, as a file system
  // with coarse timestamps keeps it: a change within the same second of `now` leaves it alone.
  bool dir_version(const std::string& dir, DirVersion& out) override;
  bool settled(const DirVersion& v) override;
  // The names as list gives them, in one part.
  Outcome names(const std::string& dir, NameSink& out) override;
  // Reports every name added or removed, whoever asks the disk for it, unless watchable is off.
  int watch(const std::string& dir) override;
  bool take_changes(std::vector<DirChange>& out) override;
  void end_watches() override;

  // Test set-up and inspection.
  void put(const std::string& path, std::string content, FileStamp when = {});
  void mkdir(const std::string& path);
  // Gives the file at existing a further name, path, as a hard link does: both names stand for
  // one file, and what is written through either shows through both.
  void link(const std::string& existing, const std::string& path);
  std::string content(const std::string& path) const;  // empty when missing
  bool has(const std::string& path) const;
  long long capacity = -1;    // total bytes the disk holds; -1 for no limit
  FileStamp now;              // the time given to files as they are written
  bool watchable = true;      // whether watch() can report changes
  bool lose_changes = false;  // the next take_changes says that changes were lost

  struct Node {
    bool dir = false;
    std::string data;
    FileStamp mtime;
    std::uint64_t ino = 0;
    std::uint64_t links = 1;    // the names the file has
    std::uint64_t changes = 0;  // counts every change to the file, as its change time would
  };
  static std::string norm(const std::string& path);
  std::map<std::string, Node> nodes;  // by normalised path; "" is the root

 private:
  long long used() const;
  mutable std::recursive_mutex mu_;  // the nodes, for writers on other threads
  // A name came into the directory of path or left it: the directory's time moves on and a
  // watch of it hears of the change.
  void entry_changed(const std::string& path, bool added);
  // The file at path was written or dated: every other name of it shows the same.
  void changed(const std::string& path);
  // A name of n's file is gone: its other names count one name fewer.
  void name_dropped(const std::string& path, const Node& n);
  std::uint64_t next_ino_ = 1;
  std::map<std::uint64_t, int> watches_;  // by directory number
  int next_watch_ = 1;                    // watch numbers are not given twice
  bool watches_ended_ = false;
  std::vector<DirChange> pending_;
  friend class MemWriter;
};

}  // namespace tessaron
