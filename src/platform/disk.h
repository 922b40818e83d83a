// The disk as the file layer and the command interpreter see it: files and directories under
// host paths ("/" separated, relative to the working directory), byte streams, and the
// last-write time in local time. RealDisk is the operating system's; MemoryDisk is for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaron {

// A moment in local time, to the second.
struct FileStamp {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

enum class Kind { Missing, Regular, Directory, Other };

struct FileInfo {
  Kind kind = Kind::Missing;
  std::uint64_t size = 0;
  FileStamp mtime;
};

struct DirEntry {
  std::string name;
  FileInfo info;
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
  // Writes the n bytes that stand at offset `at` of the file src reads, which the caller has read
  // from there into bytes. Where the disk can, the bytes go from file to file without passing
  // through the process; where it cannot (another kind of stream, a file system or kernel that
  // refuses, a source cut short since it was read), bytes is written instead, so the outcome is
  // the same either way. May be called from a worker thread, one call at a time per stream.
  virtual int copy_from(const ReadStream& src, std::uint64_t at, const char* bytes, std::size_t n) {
    (void)src;
    (void)at;
    return write(bytes, n);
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
  virtual std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, int& err) = 0;
  // A nameless file that disappears when its stream ends.
  virtual std::unique_ptr<WriteStream> open_scratch(int& err) = 0;
  // Removes a file (not a directory): 0 or an error number.
  virtual int remove(const std::string& path) = 0;
  // The entries of a directory (without "." and ".."): 0 or an error number.
  virtual int list(const std::string& dir, std::vector<DirEntry>& out) = 0;
  // Only the names in a directory, for looking a name up; cheaper than list where the disk can.
  virtual int names(const std::string& dir, std::vector<std::string>& out);
  // Sets a file's last-write time: 0 or an error number.
  virtual int set_mtime(const std::string& path, const FileStamp& when) = 0;
  // The bytes that can still be written into a directory's file system; kNoLimit when the disk
  // cannot tell.
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  virtual std::uint64_t room(const std::string& dir) {
    (void)dir;
    return kNoLimit;
  }
  // A count that moves on whenever a file is created, emptied or removed through this disk, so
  // that what was looked up can be known to be still true.
  std::uint64_t changes() const { return changes_; }

 protected:
  void changed() { ++changes_; }

 private:
  std::uint64_t changes_ = 0;
};

}  // namespace tessaron
