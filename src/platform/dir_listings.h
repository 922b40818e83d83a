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
  // The names of one directory, found by their folded form: the names end to end in one text,
  // and an open-addressed table of where each begins, so that a directory of many thousand
  // names costs two allocations and a few bytes a name.
  class Names {
   public:
    // Takes names that stand end to end, each ended by a NUL, as the first names of the table.
    void adopt(std::string text);
    void add(std::string_view name);  // unless it is there already
    void remove(std::string_view name);
    // Calls f(name) for each name equal to `name` without regard to letter case.
    template <class F>
    void each_variant(std::string_view name, F&& f) const;
    template <class F>
    void each(F&& f) const;

   private:
    // A slot: where a name begins in the text, plus one (0 for an empty slot, kGone for a
    // removed name), and its folded hash, so that only names of the same hash are compared.
    struct Slot {
      std::uint32_t at = 0, hash = 0;
    };
    static constexpr std::uint32_t kGone = 0xFFFFFFFF;
    static bool holds(const Slot& s) { return s.at != 0 && s.at != kGone; }
    std::string_view name_of(const Slot& s) const;
    void reserve(std::size_t n);  // room for n names
    void grow();
    // Puts the name that begins at `at` of the text into the table, unless it is there already.
    void insert(std::uint32_t at, std::string_view name);
    std::string text_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // slots holding a name or a removed mark
  };
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // device and directory number
  struct Listing {
    DirVersion version;
    bool settled = false;  // whether an unchanged version proves the listing still true
    int watch = -1;
    Names names;
  };
  // The listing of dir, true as of now; null when dir is no directory that can be read.
  const Listing* current(const std::string& dir);
  void take_changes();

  Disk& disk_;
  std::map<Key, Listing> listings_;
  std::map<int, Key> watched_;  // the listing each watch keeps up to date
};

}  // namespace tessaron
