// DOS file names on this platform, in one place for every file operation:
// "\" and "/" both separate directories; a drive prefix "c:" stands for the directory that the
// settings give drive C (TESSARON_DRIVE_C; the root of the file system by default); letter case
// does not matter, so a name that does not exist as written finds the file whose name differs
// only in case (the exact name wins), and a new file is created under the name as written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dir_watcher.h"
#include "platform/disk.h"
#include "platform/dos/dir_listings.h"
#include "platform/dos/noting_disk.h"
#include "platform/settings.h"

namespace tessaron {

class DosNames {
 public:
  // Files are looked for on disk; the listings of their directories are kept through dirs. The
  // drive letters stand for the directories in drives, which must outlive the names.
  DosNames(Disk& disk, DirWatcher& dirs, const Drives& drives)
      : disk_(disk), drives_(drives), listings_(dirs), noting_(disk, listings_) {}
  DosNames(Disk& disk, DirWatcher& dirs, Drives&& drives) = delete;
  // The host path for a DOS name; trailing blanks are not part of the name.
  std::string host(std::string_view dos_name) const { return find(dos_name).path; }
  // A DOS name's host path together with what the disk holds there, learnt in the same looks
  // that find the path, so that a caller who needs both asks the disk once.
  struct Found {
    std::string path;
    FileInfo info;
  };
  Found find(std::string_view dos_name) const;
  // find, for a name under which a file is written and may be made (the run's report, marker,
  // work files and channel files): a name missing as written is sought under other letter cases
  // only where its directory's names are at hand (DirListings::variants_at_hand), and is taken
  // as written in a large directory whose names the run does not keep, so that writing a file
  // there never reads all its names. A name that must stand for a file (one to be read) goes
  // through find, which reads them.
  Found find_to_write(std::string_view dos_name) const;
  // find, or find_to_write where to_write, for a caller that makes or removes the file at the
  // path found right after, with no other call to the disk between: the look at the directory
  // that the lookup made serves as the version just before that change
  // (DirListings::change_next). A name to be written that find_to_write has just found missing,
  // with nothing of the run's after it (a test that a file is there, then its open), is not
  // looked up again: that lookup's answer and its look at the directory serve.
  Found find_to_change(std::string_view dos_name, bool to_write = false) const;
  // The host path at which a new file of a DOS name is made, for a caller that makes it next in
  // one step with the test that nothing of the name exists (Disk::create_new), which tells
  // whether the name as written is there: only the names under other letter cases are looked
  // for. The path is the one host gives; info tells what is there where the path differs from
  // the name as written, and is not filled in otherwise.
  Found find_to_make(std::string_view dos_name) const;
  // The DOS name as a host path as written, before any letter case is looked for: host gives
  // this path or one that differs from it only in the letter case of its components (and in
  // doubled separators), so a name whose last component differs from every other name's
  // without regard to case cannot stand for the same file.
  std::string written(std::string_view dos_name) const { return mapped(dos_name); }
  // The names of its directory that a DOS name stands for by letter case alone, in name order,
  // when it is not there as written and two or more are: the first is the one find takes. Empty
  // otherwise. So a caller can tell the user which file a name was taken for.
  std::vector<std::string> case_matches(std::string_view dos_name) const;
  // The host path of the directory part of a DOS name ("." for none) and the last component.
  void split(std::string_view dos_name, std::string& host_dir, std::string& last) const;
  // Tells that the run has just written and closed the regular file at a host path (a unit's);
  // until the run's next call to the disk, just_closed says whether a DOS name stands for it as
  // written, for a caller that would otherwise ask the disk what the name holds (NotingDisk).
  void closed(std::string host_path) const { noting_.closed(std::move(host_path)); }
  bool just_closed(std::string_view dos_name) const {
    return !noting_.just_closed().empty() && mapped(dos_name) == noting_.just_closed();
  }
  // The disk the run works on; the names it adds and removes through it reach the listings.
  Disk& disk() const { return noting_; }
  // The disk beneath, whose calls the listings do not hear of: for a making that the caller has
  // bracketed itself (DirListings::begin_making), done on another thread.
  Disk& unnoted() const { return disk_; }
  // The kept directory listings through which names are looked up.
  DirListings& listings() const { return listings_; }

 private:
  Found unfold(const std::string& path, bool to_write) const;
  Found lookup(const std::string& path, bool to_write) const;
  Found relisted(const std::string& dir, const std::string& before, const std::string& written, bool to_write) const;
  std::string mapped(std::string_view dos_name) const;
  // The last name find_to_write found missing, and the look at its directory that told it.
  struct Missing {
    std::string name, path;
    std::uint64_t check = 0;
    bool valid = false;
  };
  Disk& disk_;
  const Drives& drives_;
  mutable Missing missing_;
  mutable DirListings listings_;
  mutable NotingDisk noting_;
};

// True when name matches the DOS wildcard pattern ("*" any run, "?" any one character),
// without regard to letter case; "*.*" matches every name. A name that begins with "." matches
// only a pattern that begins with "." (".*.v2"), as a shell's patterns take such names: every
// listing by a pattern (a split's, --list's, dir's and del's) leaves them out alike.
bool wild_match(std::string_view pattern, std::string_view name);

// True when a and b are equal without regard to letter case (ASCII letters only).
bool same_name(std::string_view a, std::string_view b);

// The path at which a record file typed as name is read: the name itself when it is absolute (a
// "/" or "\" first, or a drive letter) or no start directory is given, else the start directory's
// path and the name below it. A run into another directory reads its record files so.
std::string read_path(std::string_view start_dir, std::string_view name);

}  // namespace tessaron
