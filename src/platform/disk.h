// The disk as the file layer and the command interpreter see it: files and directories under
// host paths ("/" separated, relative to the working directory), byte streams, and the
// last-write time in local time. RealDisk is the operating system's; MemoryDisk is for tests.
// What the directory listings learn beside (versions, watches, the fast read of names) is the
// directory watcher's (dir_watcher.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "platform/outcome.h"

namespace tessaron {

enum class Kind { Missing, Regular, Directory, Other };

// The outcome of taking a directory's run lock.
enum class DirLock { Taken, Busy, Unavailable };

struct FileInfo {
  Kind kind = Kind::Missing;
  std::uint64_t size = 0;
  FileStamp mtime;
};

// What tells one file from every other, and what shows that it changed: the device and number
// of the file the name stands for itself (a symbolic link's own, which is not followed), how many
// names the file has, its size and its last write and change, to the nanosecond where the
// system keeps them. A file that another process writes, renames or links gets another change
// time, so two looks that give equal values saw the same file as it stood.
struct FileId {
  bool exists = false;
  bool regular = false;  // a regular file (a symbolic link is none)
  bool symlink = false;  // the name is a symbolic link
  std::uint64_t dev = 0, ino = 0;
  std::uint64_t links = 0;  // more than one for a file that has other names too (a hard link)
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  // Whether the name leads to a file elsewhere or stands for a file with other names: writing
  // through it would change what those names show.
  bool linked() const { return symlink || links > 1; }
  // Whether both looks found the same file, whatever has become of it since.
  bool same_file(const FileId& o) const { return exists && o.exists && dev == o.dev && ino == o.ino; }
  bool operator==(const FileId&) const = default;
};

struct DirEntry {
  std::string name;
  FileInfo info;
};

class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Reads up to n bytes into buf: Ok with got the count read (0 at the end), or the failure.
  [[nodiscard]] virtual Outcome read(char* buf, std::size_t n, std::size_t& got) = 0;
  // Whether read_at can read the stream's file at any place, from several threads at once.
  virtual bool positional() const { return false; }
  // Reads up to n bytes of the file from offset at into buf, without moving the place read
  // reads from, so that parts of a file can be read side by side: Ok with got the count read (0
  // at or past the end), or the failure. Only where positional(); elsewhere it reads nothing.
  [[nodiscard]] virtual Outcome read_at(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) {
    (void)at, (void)buf, (void)n;
    got = 0;
    return Outcome::Other;
  }
};

class WriteStream {
 public:
  virtual ~WriteStream() = default;
  // Writes all n bytes: Ok, or the failure (such as NoRoom for a full disk, TooLarge for a file
  // too large).
  [[nodiscard]] virtual Outcome write(const char* buf, std::size_t n) = 0;
  // Ends the stream: Ok, or the last failure.
  [[nodiscard]] virtual Outcome close() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  virtual FileInfo stat(const std::string& path) = 0;
  // Whether anything at all stands under path as written, a link that leads nowhere included
  // (which stat takes for missing): for a caller that must tell a name that is gone from one
  // that is there but leads nowhere.
  bool has_name(const std::string& path) { return file_id(path).exists; }
  // What the name itself stands for, a symbolic link not followed.
  virtual FileId file_id(const std::string& path) = 0;
  // Opens an existing file for reading; on failure null, with err set (NotFound when it does not
  // exist).
  [[nodiscard]] virtual std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) = 0;
  // Opens a file for writing, creating it when missing: from empty, or at its end with append.
  // Only a regular file of one name is opened: a symbolic link of the name is not followed
  // (IsLink), a file that has other names too is refused before anything of it is emptied
  // (HardLink), and a pipe or a device is refused at once (IsDevice), never waited on.
  [[nodiscard]] virtual std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) = 0;
  // Creates a file that does not exist in any form and opens it for writing. It fails with
  // Exists when the name stands for anything at all (a file, a directory, a link, one that leads
  // nowhere included), in the same step as the file is made: what appears after a test of the
  // name is never written over, nor written through.
  [[nodiscard]] virtual std::unique_ptr<WriteStream> create_new(const std::string& path, Outcome& err) = 0;
  // A nameless file that disappears when its stream ends.
  [[nodiscard]] virtual std::unique_ptr<WriteStream> open_scratch(Outcome& err) = 0;
  // Removes a file (not a directory): Ok or the failure.
  [[nodiscard]] virtual Outcome remove(const std::string& path) = 0;
  // The entries of a directory (without "." and ".."): Ok or the failure.
  [[nodiscard]] virtual Outcome list(const std::string& dir, std::vector<DirEntry>& out) = 0;
  // Sets a file's last-write time: Ok or the failure.
  [[nodiscard]] virtual Outcome set_mtime(const std::string& path, const FileStamp& when) = 0;
  // The bytes that can still be written into a directory's file system; kNoLimit when the disk
  // cannot tell.
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  virtual std::uint64_t room(const std::string& dir) {
    (void)dir;
    return kNoLimit;
  }
  // How many more files the process may have open at once: its limit of descriptors, less
  // those it has open now. kNoLimit when the disk cannot tell (a disk of no such limit).
  virtual std::uint64_t open_files_left() { return kNoLimit; }
  // Takes the lock that lets one process at a time work in a directory. It is held until the
  // process ends, and the system drops it when the process dies, so a run that was killed never
  // blocks the next. Busy when another process holds it; with wait the call returns only once
  // it is free (Taken). Unavailable where the system gives no such lock. One directory a disk.
  virtual DirLock lock_dir(const std::string& dir, bool wait);
};

}  // namespace tessaron
