// What the directory listings learn of directories beside their files: the version that tells
// whether a directory's names may have changed, whether its last change lies far enough back
// for an unchanged version to prove anything, the kernel's reports of every name added or
// removed, and the fast read of all its names. RealDirWatcher is the operating system's;
// MemoryDisk keeps its own side for tests. The files themselves are the disk's (disk.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outcome.h"

namespace tessaron {

// What tells whether a directory's entries may have changed: which directory it is, and the
// times of its last change as the file system keeps them (to the nanosecond where it can).
// Beside them the bytes the directory takes, as the file system tells them: what reading all
// its names costs, and no part of the version (two versions are equal by number and times).
struct DirVersion {
  std::uint64_t dev = 0, ino = 0;
  std::int64_t mtime_ns = 0, ctime_ns = 0;
  std::uint64_t size = 0;
  friend bool operator==(const DirVersion& a, const DirVersion& b) {
    return a.dev == b.dev && a.ino == b.ino && a.mtime_ns == b.mtime_ns && a.ctime_ns == b.ctime_ns;
  }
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

class DirWatcher {
 public:
  virtual ~DirWatcher() = default;
  // The version of a directory; false when the path is not a directory.
  [[nodiscard]] virtual bool dir_version(const std::string& dir, DirVersion& out) = 0;
  // Whether any change made to the directory from now on must give it another version than v:
  // the change v shows lies at least one tick of the file system's timestamps in the past.
  virtual bool settled(const DirVersion& v) = 0;
  // Only the names in a directory, for looking a name up; cheaper than listing its entries.
  // Ok or the failure; after a failure what out was given is void.
  [[nodiscard]] virtual Outcome names(const std::string& dir, NameSink& out) = 0;
  // Starts reporting every name added to or removed from a directory, by any process, from now
  // on: a watch number, or -1 where no report of them all can be had. Watching the same
  // directory again gives the same number.
  virtual int watch(const std::string& dir) = 0;
  // The changes reported since the last call, oldest first. false when some were lost: what
  // was known of any watched directory must then be read again.
  [[nodiscard]] virtual bool take_changes(std::vector<DirChange>& out) = 0;
  // Ends every watch and begins no more: the end of each is reported as a change with no name,
  // so that what was known through it is read afresh should it be needed again. For a run that
  // has made its new files: a watch still on when the process ends keeps the end waiting.
  virtual void end_watches() = 0;
};

}  // namespace tessaron
