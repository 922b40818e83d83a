// The names in the directories a run looks into, each directory read once and kept, so that a
// name that does not exist as written is found under another letter case without reading its
// directory again: the cost of a lookup does not grow with the directory. A kept listing never
// answers other than a fresh read would: before each answer it takes in the watcher's reports of
// changes or compares the directory's version, and reads afresh where these cannot vouch for it.
// The run's own changes are taken in without a read (NotingDisk tells them), because reading the
// directory again after each file the run makes is what a large directory cannot afford. The
// rules, and what they assume of other processes, are in docs/design.md.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dir_watcher.h"
#include "platform/dos/name_table.h"

namespace tessaron {

class DirListings {
 public:
  // Versions, watches and names come from the watcher: the listings never touch a file.
  explicit DirListings(DirWatcher& dirs) : dirs_(dirs) {}
  // The names in dir that equal name without regard to letter case (ASCII letters only), in
  // name order; none when there are none or the directory cannot be read.
  std::vector<std::string> variants(const std::string& dir, std::string_view name);
  // variants, where the names of dir are at hand: its kept listing is true as of now without a
  // read, or dir takes no more than a block (kFewNamesBytes), so that reading its names costs
  // about what a look at one name does. false, with no variants and without reading, where they
  // are not: a large directory that no listing true as of now is kept of, for a lookup that may
  // do without them (a name under which a file is made). The version looked at then serves a
  // change the caller makes next, as after any other answer (change_next).
  bool variants_at_hand(const std::string& dir, std::string_view name, std::vector<std::string>& out);
  // A directory whose entries take no more than this many bytes (a block of ext4, a hundred
  // names or so) is read afresh as cheaply as it is looked at.
  static constexpr std::uint64_t kFewNamesBytes = 4096;
  // What dir holds of name in any letter case, for a lookup that would otherwise ask the disk
  // for the name and then read the listing. Unknown, without a look at the directory, where no
  // listing of dir is kept or the kept one holds the name (the name itself is then asked for
  // first, which costs no more), or where the kept one may be behind the directory with no
  // version to show it (below); Unknown too where dir cannot be read. Otherwise the listing,
  // brought up to date, tells: None, or Some with the names in name order in variants.
  // A listing true by the run's own change alone does not answer: within the tick of that
  // change another process's name leaves the version as it was, and a look at the name itself
  // would see that name where the listing does not. Only a listing under a watch, one whose
  // directory's last change lies a tick back, or one read just now answers.
  enum class Holding { Unknown, None, Some };
  Holding holding(const std::string& dir, std::string_view name, std::vector<std::string>& variants);
  // Drops the kept listing of dir, for a caller that found a name it holds gone from the disk:
  // the listing is behind the directory (below), and is read afresh at its next answer.
  void forget(const std::string& dir);
  // The names in dir that match a DOS wildcard pattern, in no order; false when the directory
  // cannot be read.
  bool matching(const std::string& dir, std::string_view pattern, std::vector<std::string>& out);

  // A change of the run's own to the name at path, as the disk it goes through tells it:
  // before_change just before the change is made, after_change once it has been made, with
  // what before_change gave and whether the name is now there (added) or gone.
  struct OwnChange {
    std::string dir, name;
    DirVersion before;
    bool known = false;  // whether the directory's version could be read before the change
  };
  OwnChange before_change(const std::string& path);
  void after_change(const OwnChange& change, bool added);
  // The run's own makings of new files that are made away from the run's thread (a channel file
  // made by the worker that fills it): begin_making on the run's thread once the lookup decided
  // that the name is free, in place of before_change; end_making on the run's thread once the
  // making's outcome is known, in place of after_change. Several may be in flight in one
  // directory at once: from the first begun to the last ended they are one span of the run's own
  // changes (the span the run's own changes are assumed to have to themselves), so that a version
  // they moved is never taken for another process's change. A listing true when the span opened
  // takes each name made as it is noted and the version the span left at its end, with one look
  // at the directory for the whole span; lookups of names to be made there (variants_at_hand)
  // answer from it meanwhile without a look. A making that failed ends what the span vouches for:
  // the listing is read afresh at its next answer.
  OwnChange begin_making(const std::string& path);
  void end_making(const OwnChange& change, bool made);
  // Whether a making of the run's own that is in flight (begun, not ended) is of a name in
  // path's directory that equals path's last component without regard to letter case: the
  // name is taken, as by a file the run made.
  bool making(const std::string& path) const;
  // Lets the last look at a directory's version serve as the version just before a change to
  // path that the caller makes next, with nothing between: a lookup of the name to be made and
  // the making are then one step. Any other call of the run's that reaches the disk, and any
  // other look at a listing, ends it (forget_check).
  void change_next(const std::string& path) {
    if (checked_.valid) checked_.path = path;
  }
  void forget_check() {
    checked_ = Checked{};
    ++check_id_;
    just_left_.untouched = false;
  }
  // Whether the last answer's look at a directory's version may still serve a change
  // (change_next), and which look that is: every later look, and any other call of the run's,
  // gives another id. So a caller can tell that nothing of the run's came after a lookup.
  bool check_serves(std::uint64_t& id) const {
    id = check_id_;
    return checked_.valid;
  }
  // Ends what the version a change of the run's own left may serve (just_left_): the caller
  // reaches the disk in some other way.
  void other_call() {
    forget_check();
    just_left_ = JustLeft{};
  }

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // device and directory number
  struct Listing {
    DirVersion version;
    // Whether an unchanged version proves the listing still true: the directory's last change
    // lay a tick back when it was read, or was the run's own.
    bool settled = false;
    int watch = -1;
    // The names, in the parts the watcher gave them in (most often one; more for a large directory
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
  // fresh, when given, tells whether the listing was read just now.
  // beyond, when given, tells a caller that may do without the names that a read was needed of
  // a directory larger than kFewNamesBytes: nothing is read then, and null is returned.
  const Listing* current(const std::string& dir, bool* fresh = nullptr, bool* beyond = nullptr);
  void take_changes();

  DirWatcher& dirs_;
  std::map<Key, Listing> listings_;
  std::map<int, Key> watched_;      // the listing each watch keeps up to date
  std::map<Key, DirVersion> left_;  // the version the run's latest change to each directory left
  // The version the last answer found its directory at, and the path of the change it may
  // serve (change_next): that change takes it for the version just before it instead of reading
  // it again.
  struct Checked {
    std::string dir, path;
    DirVersion version;
    bool valid = false;
  };
  Checked checked_;
  std::uint64_t check_id_ = 0;
  // The version right after the run's latest change, until any other call of the run's reaches
  // the disk or looks at a listing: a lookup of the next name to be made in that directory,
  // which needs the version only as the one before that making (it answers nothing from it),
  // takes it instead of looking again, and so does a look at the listing that follows the change
  // with nothing at all between (untouched: no lookup has begun since). With nothing of the
  // run's between, the span they make one of is the one the run's own changes are assumed to
  // have to themselves.
  struct JustLeft {
    std::string dir;
    DirVersion version;
    bool valid = false;
    bool untouched = false;
  };
  JustLeft just_left_;
  // The span of the run's own makings in flight in one directory (begin_making): the names in
  // flight, the version when the span opened, and what that version let the span trust: a
  // listing true then (listing_true, under key) or a directory larger than a block of which no
  // listing true then is kept (beyond), whose names a making does without.
  struct Making {
    std::vector<std::string> names;
    DirVersion before;
    bool known = false;
    bool listing_true = false;
    bool beyond = false;
    Key key{};
  };
  std::map<std::string, Making, std::less<>> making_;  // by the directory's path
  // The directory each path named when it was last looked into: a hint of which listing a path
  // has, never an answer, since every answer comes from a listing brought up to date.
  std::map<std::string, Key, std::less<>> paths_;
};

}  // namespace tessaron
