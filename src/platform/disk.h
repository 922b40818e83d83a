// The disk as the file layer and the command interpreter see it: files and directories under
// host paths ("/" separated, relative to the working directory), byte streams, and the
// last-write time in local time. RealDisk is the operating system's; MemoryDisk is for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/date_time.h"

namespace tessaron {

enum class Kind { Missing, Regular, Directory, Other };

// The outcome of taking a directory's run lock.
enum class DirLock { Taken, Busy, Unavailable };

struct FileInfo {
  Kind kind = Kind::Missing;
  std::uint64_t size = 0;
  FileStamp mtime;
};

struct DirEntry {
  std::string name;
  FileInfo info;
};

// What tells whether a directory's entries may have changed: which directory it is, and the
// times of its last change as the file system keeps them (to the nanosecond where it can).
struct DirVersion {
  std::uint64_t dev = 0, ino = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  friend bool operator==(const DirVersion&, const DirVersion&) = default;
};

// A name that came into a watched directory or left it, whoever made the change.
struct DirChange {
  int watch = -1;
  std::string name;
  bool added = false;
};

// Where the names of a directory go as they are read: in one or more parts, each a text of
// names ended by a NUL (which no name holds), in no particular order.
class NameSink {
 public:
  virtual ~NameSink() = default;
  // The directory comes in n parts. Called again, with a fresh count, when a reading starts over:
  // what came before is then void.
  virtual void parts(unsigned n) = 0;
  // Part k of them. Parts may come at once from several threads, each part from one.
  virtual void part(unsigned k, std::string text) = 0;
};

class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Reads up to n bytes: the count read, 0 at the end, or minus an error number on failure.
  virtual long long read(char* buf, std::size_t n) = 0;
};

class WriteStream {
 public:
  virtual ~WriteStream() = default;
  // Writes all n bytes: 0, or an error number (such as 28 for a full disk, 27 for a file too large).
  virtual int write(const char* buf, std::size_t n) = 0;
  // Whether write_at works: a file's pieces can then be written at their own places, by
  // several threads at once.
  virtual bool positional() const { return false; }
  // Writes all n bytes at byte offset `at`, leaving where write goes on unchanged: 0, or an error
  // number as write gives it. A failure is kept for close, but other pieces can still be written
  // (those before it, which writing in order would have written). Safe to call from several
  // threads at once for pieces that do not overlap. ESPIPE where not positional.
  virtual int write_at(const char* buf, std::size_t n, std::uint64_t at) {
    (void)buf, (void)n, (void)at;
    return 29;  // ESPIPE
  }
  // Ends the stream: 0, or the error number of the last failure.
  virtual int close() = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;
  virtual FileInfo stat(const std::string& path) = 0;
  // Opens an existing file for reading; on failure null, with err set (2 when it does not exist).
  virtual std::unique_ptr<ReadStream> open_read(const std::string& path, int& err) = 0;
  // Opens a file for writing, creating it when missing: from empty, or at its end with append.
  // Only a regular file is opened: a link of the name is not followed (ELOOP), and a pipe or a
  // device is refused at once (ENODEV), never waited on.
  virtual std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, int& err) = 0;
  // Creates a file that does not exist in any form and opens it for writing. It fails with
  // EEXIST when the name stands for anything at all (a file, a directory, a link, one that leads
  // nowhere included), in the same step as the file is made: what appears after a test of the
  // name is never written over, nor written through.
  virtual std::unique_ptr<WriteStream> create_new(const std::string& path, int& err) = 0;
  // A nameless file that disappears when its stream ends.
  virtual std::unique_ptr<WriteStream> open_scratch(int& err) = 0;
  // Removes a file (not a directory): 0 or an error number.
  virtual int remove(const std::string& path) = 0;
  // The entries of a directory (without "." and ".."): 0 or an error number.
  virtual int list(const std::string& dir, std::vector<DirEntry>& out) = 0;
  // Only the names in a directory, for looking a name up; cheaper than list where the disk can.
  // 0 or an error number; after an error what out was given is void.
  virtual int names(const std::string& dir, NameSink& out);
  // Sets a file's last-write time: 0 or an error number.
  virtual int set_mtime(const std::string& path, const FileStamp& when) = 0;
  // The bytes that can still be written into a directory's file system; kNoLimit when the disk
  // cannot tell.
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  virtual std::uint64_t room(const std::string& dir) {
    (void)dir;
    return kNoLimit;
  }
  // Takes the lock that lets one process at a time work in a directory. It is held until the
  // process ends, and the system drops it when the process dies, so a run that was killed never
  // blocks the next. Busy when another process holds it; with wait the call returns only once
  // it is free (Taken). Unavailable where the system gives no such lock. One directory a disk.
  virtual DirLock lock_dir(const std::string& dir, bool wait);

  // The version of a directory; false when the path is not a directory.
  virtual bool dir_version(const std::string& dir, DirVersion& out) = 0;
  // Whether any change made to the directory from now on must give it another version than v:
  // the change v shows lies at least one tick of the file system's timestamps in the past.
  virtual bool settled(const DirVersion& v) = 0;
  // Starts reporting every name added to or removed from a directory, by any process, from now
  // on: a watch number, or -1 where this disk cannot report them all. Watching the same
  // directory again gives the same number.
  virtual int watch(const std::string& dir);
  // The changes reported since the last call, oldest first. false when some were lost: what
  // was known of any watched directory must then be read again.
  virtual bool take_changes(std::vector<DirChange>& out);
  // Ends every watch and begins no more: the end of each is reported as a change with no name,
  // so that what was known through it is read afresh should it be needed again. For a run that
  // has made its new files: a watch still on when the process ends keeps the end waiting.
  virtual void end_watches() {}
};

}  // namespace tessaron
