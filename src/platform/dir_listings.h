// The names in the directories a run looks into, each directory read once and kept, so that a
// name that does not exist as written is found under another letter case without reading its
// directory again: the cost of a lookup does not grow with the directory.
//
// A kept listing must never give another answer than a fresh one would, whoever changes the
// directory. Before every answer:
// - a listing under a watch (the disk reports every name added or removed, by this run or by
//   any other process, before the change is complete) takes in the reported changes and is then
//   exactly the directory; changes that were lost, or a watch that ended, mean a fresh read;
// - a listing that no watch covers is used only while the directory's version (its number and
//   its last change, to the nanosecond where the file system keeps that) is the one it was read
//   at; any other version, the run's own creates and deletes included, means a fresh read.
//
// Timestamps are coarse: a change made within the same tick as the change before it can leave
// the directory's time as it was, so an unchanged version proves nothing while the directory's
// last change is that recent. Chosen here: a listing read while the directory's last change lay
// less than one tick back (not yet settled, as the disk judges it) serves the answer it was read
// for and is read again for the next one; a listing under a watch needs no time at all.
// A directory is known by its number rather than its path, so a path that comes to name another
// directory (a parent renamed, the directory made anew) is read afresh.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/disk.h"
#include "platform/name_table.h"

namespace tessaron {

class DirListings {
 public:
  explicit DirListings(Disk& disk) : disk_(disk) {}
  // The names in dir that equal name without regard to letter case (ASCII letters only), in
  // name order; none when there are none or the directory cannot be read.
  std::vector<std::string> variants(const std::string& dir, std::string_view name);
  // The names in dir that match a DOS wildcard pattern, in no order; false when the directory
  // cannot be read.
  bool matching(const std::string& dir, std::string_view pattern, std::vector<std::string>& out);

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // device and directory number
  struct Listing {
    DirVersion version;
    bool settled = false;  // whether an unchanged version proves the listing still true
    int watch = -1;
    // The names, in the parts the disk gave them in (most often one; more for a large directory
    // read on several threads at once, each part made into a table on its own thread).
    std::vector<NameTable> parts;
    void add(std::string_view name);
    void remove(std::string_view name);
    template <class F>
    void each_variant(std::string_view name, F&& f) const {
      for (const NameTable& p : parts) p.each_variant(name, f);
    }
    template <class F>
    void each(F&& f) const {
      for (const NameTable& p : parts) p.each(f);
    }
  };
  // The listing of dir, true as of now; null when dir is no directory that can be read.
  const Listing* current(const std::string& dir);
  void take_changes();

  Disk& disk_;
  std::map<Key, Listing> listings_;
  std::map<int, Key> watched_;  // the listing each watch keeps up to date
};

}  // namespace tessaron
