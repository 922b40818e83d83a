// ctest labels: threads
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos/dos_names.h"
#include "platform/dos/file_layer.h"
#include "platform/dos/file_search.h"
#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_disk.h"
#include "support/counting_reads.h"
#include "support/io_status_print.h"
#include "support/memory_disk.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::CountingReads;
using tessaron::testing::ScratchDir;

namespace {

struct Names {
  Drives drives;
  CountingReads<MemoryDisk> disk;
  DosNames names{disk, disk, drives};
};

void touch(const std::filesystem::path& p) { std::ofstream(p) << "x\n"; }

// A file the run makes itself, through the disk its names hand out.
void make(Names& n, const std::string& name) {
  Outcome err;
  n.names.disk().create_new(name, err)->close();
}

std::int64_t ns_of(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Waits until a change made now gives the directory another time than its last change has: the
// kernel stamps a change from a clock that moves in ticks, cut to what the file system keeps
// (whole seconds when the last change has no finer part). Measured on that clock, not slept.
void wait_past_last_change(const char* dir) {
  struct stat st {};
  ASSERT_EQ(::stat(dir, &st), 0);
  const std::int64_t last = std::max(ns_of(st.st_mtim), ns_of(st.st_ctim));
  const std::int64_t step = last % 1'000'000'000 == 0 ? 1'000'000'000 : 1;
  const std::int64_t next = (last / step + 1) * step;
  for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && ns_of(now) < next;)
    std::this_thread::yield();
}

}  // namespace

// Another process changes the directory while the run keeps its listing, some of the changes
// within the second in which the listing was read (the disk's timestamps do not move): every
// answer is the one a fresh listing gives, with a watch of the directory and without one.
TEST(DirListings, AnswersAsAFreshListingWhoeverChangesTheDirectory) {
  for (const bool watchable : {true, false}) {
    SCOPED_TRACE(watchable ? "watched" : "not watched");
    Names n;
    n.disk.watchable = watchable;
    n.disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
    n.disk.put("other.v2", "");
    struct Step {
      const char* what;
      void (*change)(MemoryDisk&);
      const char* name;
      const char* want;
    } steps[] = {
        {"nothing there yet", nullptr, "chan001.v2", "chan001.v2"},
        {"made by another, same second", [](MemoryDisk& m) { m.put("CHAN001.V2", ""); }, "chan001.v2", "CHAN001.V2"},
        {"an earlier variant wins", [](MemoryDisk& m) { m.put("Chan001.v2", ""); }, "chan001.v2", "CHAN001.V2"},
        {"the first in name order", [](MemoryDisk& m) { m.put("CHAN001.v2", ""); }, "chan001.V2", "CHAN001.V2"},
        {"removed by another", [](MemoryDisk& m) { m.remove("CHAN001.V2"); }, "chan001.v2", "CHAN001.v2"},
        {"the exact name wins", [](MemoryDisk& m) { m.put("chan001.v2", ""); }, "chan001.v2", "chan001.v2"},
        {"a later second",
         [](MemoryDisk& m) {
           m.now.second = 5;
           m.put("Z.TXT", "");
         },
         "z.txt", "Z.TXT"},
        {"the run's own create",
         [](MemoryDisk& m) {
           Outcome err;
           m.open_write("New.V2", false, err)->close();
         },
         "NEW.v2", "New.V2"},
        {"the run's own delete", [](MemoryDisk& m) { m.remove("New.V2"); }, "NEW.v2", "NEW.v2"},
        {"watches ended, then made by another",
         [](MemoryDisk& m) {
           m.end_watches();
           m.put("AFTER.V2", "");
         },
         "after.v2", "AFTER.V2"},
        {"and again, same second", [](MemoryDisk& m) { m.put("AGAIN.V2", ""); }, "again.v2", "AGAIN.V2"},
        {"changes lost",
         [](MemoryDisk& m) {
           m.lose_changes = true;
           m.put("LOST.V2", "");
         },
         "lost.v2", "LOST.V2"},
    };
    for (const Step& s : steps) {
      if (s.change) s.change(n.disk);
      EXPECT_EQ(n.names.host(s.name), s.want) << s.what;
    }
    std::uint16_t date = 0, time = 0;
    EXPECT_EQ(find_first(n.names, "z.TXT", date, time), 0);
    n.disk.remove("Z.TXT");
    EXPECT_EQ(find_first(n.names, "z.TXT", date, time), kSearchNoFile) << "gone since it was found";
  }
}

// Looking up many new names in a large directory reads it once while a watch reports the
// changes; without one it is read again only when the directory has changed or may have.
TEST(DirListings, ALargeDirectoryIsReadOnce) {
  for (const bool watchable : {true, false}) {
    SCOPED_TRACE(watchable ? "watched" : "not watched");
    Names n;
    n.disk.watchable = watchable;
    n.disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
    for (int i = 0; i < 2000; ++i) n.disk.put("other" + std::to_string(i) + ".dat", "");
    n.disk.now.second = 1;  // the last change lies a tick back
    for (int i = 0; i < 400; ++i) {
      const std::string name = "chan" + std::to_string(i) + ".v2";
      EXPECT_EQ(n.names.host(name), name);
      if (watchable) {
        Outcome err;
        n.disk.open_write(name, false, err)->close();
      }
    }
    EXPECT_EQ(n.disk.reads, 1);
    if (watchable) {
      // The last file's report is still queued when the watches end: the file is there, and
      // is found so without the directory read again.
      n.disk.end_watches();
      EXPECT_EQ(n.names.find("chan399.v2").info.kind, Kind::Regular);
      EXPECT_EQ(n.disk.reads, 1) << "read again for a file that is there";
    }
    if (!watchable) {
      Outcome err;
      n.disk.open_write("made.v2", false, err)->close();
      EXPECT_EQ(n.names.host("MADE.V2"), "made.v2");
      EXPECT_EQ(n.disk.reads, 2) << "read again after a change it cannot account for";
    }
  }
}

// Without watches, on a disk whose times move in whole seconds: the names the run adds and
// removes itself are taken into the listing it keeps, and what another process changes is
// still seen, even behind the run's own change in the same second.
TEST(DirListings, UnwatchedListingTakesInTheRunsOwnChanges) {
  Names n;
  n.disk.watchable = false;
  n.disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
  n.disk.put("other.v2", "");
  struct Step {
    const char* what;
    void (*change)(Names&);
    const char* name;
    const char* want;
    bool read;  // whether the directory is read for the answer
  } steps[] = {
      {"first lookup, the directory changed this second", nullptr, "OTHER.V2", "other.v2", true},
      {"another process, same second, then the run a second later",
       [](Names& t) {
         t.disk.put("Same.V2", "");
         t.disk.now.second = 1;
         make(t, "Own1.v2");
       },
       "SAME.V2", "Same.V2", true},
      {"the run's own create, same second", [](Names& t) { make(t, "Own2.v2"); }, "OWN2.V2", "Own2.v2", false},
      {"the run's own remove", [](Names& t) { t.names.disk().remove("Own2.v2"); }, "OWN2.V2", "OWN2.V2", false},
      {"the run's own create, a later second",
       [](Names& t) {
         t.disk.now.second = 2;
         make(t, "Own3.v2");
       },
       "own3.V2", "Own3.v2", false},
      {"another process, then the run, a later second",
       [](Names& t) {
         t.disk.now.second = 3;
         t.disk.put("Before.V2", "");
         make(t, "Own4.v2");
       },
       "BEFORE.V2", "Before.V2", true},
      {"the run opens a file that is there",
       [](Names& t) {
         Outcome err;
         t.names.disk().open_write("other.v2", true, err)->close();
       },
       "OWN4.V2", "Own4.v2", true},
      {"another process, same second", [](Names& t) { t.disk.put("Hidden.V2", ""); }, "HIDDEN.V2", "Hidden.V2", true},
      {"the run, then another process, a later second",
       [](Names& t) {
         t.disk.now.second = 4;
         make(t, "Own5.v2");
         t.disk.now.second = 5;
         t.disk.put("After.V2", "");
       },
       "AFTER.V2", "After.V2", true},
  };
  for (const Step& s : steps) {
    if (s.change) s.change(n);
    const int reads = n.disk.reads;
    EXPECT_EQ(n.names.host(s.name), s.want) << s.what;
    EXPECT_EQ(n.disk.reads - reads, s.read ? 1 : 0) << s.what;
  }
}

// The memory disk is its own watcher: the files the run makes and removes through the disk its
// names hand out are reported like anyone else's, so one read of the directory serves while its
// time stays within one second.
TEST(DirListings, MemoryWatcherReportsTheRunsOwnFiles) {
  Names n;
  n.disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
  n.disk.put("other.v2", "");
  EXPECT_EQ(n.names.host("OTHER.V2"), "other.v2");
  for (int i = 0; i < 20; ++i) {
    const std::string name = "Own" + std::to_string(i) + ".v2";
    make(n, name);
    EXPECT_EQ(n.names.host("OWN" + std::to_string(i) + ".V2"), name);
  }
  EXPECT_EQ(n.names.disk().remove("Own7.v2"), Outcome::Ok);
  EXPECT_EQ(n.names.host("own7.V2"), "own7.V2");
  EXPECT_EQ(n.disk.reads, 1);
}

// A real watcher that cannot watch: the listings go by the directory's version alone.
class UnwatchedDirs : public RealDirWatcher {
 public:
  int watch(const std::string&) override { return -1; }
};

// On the real disk, watched or not: files made behind the run's back, within the same instant
// as one another, are found, and files removed or renamed away are gone; a path that comes to
// name another directory is read afresh.
TEST(DirListings, RealDirectoryChangedBehindTheRunsBack) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "not watched");
    ScratchDir scratch;
    Drives drives;
    RealDisk disk;
    RealDirWatcher real;
    real.set_watch_from(0);  // a watch even on a directory this small
    UnwatchedDirs unwatched;
    DirWatcher& dirs = watched ? static_cast<DirWatcher&>(real) : unwatched;
    DosNames names(disk, dirs, drives);
    std::filesystem::create_directory("d");
    touch("d/a.txt");
    EXPECT_EQ(names.host("d/B.TXT"), "d/B.TXT");
    for (int i = 0; i < 50; ++i) {
      const std::string n = "d/F" + std::to_string(i) + ".TXT";
      touch(n);
      EXPECT_EQ(names.host("d/f" + std::to_string(i) + ".txt"), n);
    }
    touch("d/b.txt");
    EXPECT_EQ(names.host("d/B.TXT"), "d/b.txt");
    std::filesystem::remove("d/b.txt");
    EXPECT_EQ(names.host("d/B.TXT"), "d/B.TXT");
    touch("d/c.txt");
    EXPECT_EQ(names.host("d/C.TXT"), "d/c.txt");
    std::filesystem::rename("d/c.txt", "c.moved");  // renamed out of the directory
    EXPECT_EQ(names.host("d/C.TXT"), "d/C.TXT");

    std::filesystem::rename("d", "d.old");
    std::filesystem::create_directory("d");
    touch("d/B.txt");
    EXPECT_EQ(names.host("d/b.TXT"), "d/B.txt");
    EXPECT_EQ(names.host("D.OLD/a.TXT"), "d.old/a.txt");

    dirs.end_watches();
    touch("d/AFTER.txt");
    EXPECT_EQ(names.host("d/after.TXT"), "d/AFTER.txt") << "made after the watches ended";
  }
}

// On a real disk without watches: the files the run makes and removes itself, through its file
// layer, are taken into the listing, so looking them up under another letter case reads the
// directory no more; a name another process adds is still found, also when the run makes a file
// of its own after it.
TEST(DirListings, UnwatchedRealDirectoryTakesInTheRunsOwnFiles) {
  ScratchDir scratch;
  Drives drives;
  RealDisk disk;
  CountingReads<UnwatchedDirs> dirs;
  DosNames names(disk, dirs, drives);
  FileLayer files(names);
  const auto make_file = [&](const std::string& name) {
    EXPECT_EQ(files.open(10, name, OpenStatus::New, Position::Start, Access::Write), IoStatus::Ok) << name;
    files.close(10);
  };
  for (int i = 0; i < 500; ++i) touch("other" + std::to_string(i) + ".dat");
  make_file("Own0.v2");
  EXPECT_EQ(names.host("OWN0.V2"), "Own0.v2");
  const int reads = dirs.reads;
  for (int i = 1; i < 40; ++i) {
    const std::string name = "Own" + std::to_string(i) + ".v2";
    make_file(name);
    EXPECT_EQ(names.host("OWN" + std::to_string(i) + ".V2"), name);
  }
  EXPECT_EQ(names.disk().remove("Own7.v2"), Outcome::Ok);
  EXPECT_EQ(names.host("own7.V2"), "own7.V2");
  EXPECT_EQ(dirs.reads, reads) << "read again for the run's own files";

  wait_past_last_change(".");
  touch("Foreign.v2");
  make_file("Own40.v2");
  EXPECT_EQ(names.host("FOREIGN.V2"), "Foreign.v2");
  EXPECT_EQ(names.host("OWN40.V2"), "Own40.v2");
}

// A large real directory read on several threads, whose names come in parts: the variants of a
// name are found whichever parts they lie in, and changes reach the part that holds the name.
TEST(DirListings, LargeRealDirectoryReadInParts) {
  // Large enough to be watched (a small one is not: see RealDirWatcher::watch), so one read serves.
  ScratchDir scratch;
  Drives drives;
  RealDisk disk;
  CountingReads<RealDirWatcher> dirs;
  dirs.set_listing_threads(4);
  DosNames names(disk, dirs, drives);
  for (int i = 0; i < 6000; ++i) touch("other" + std::to_string(i) + ".dat");
  for (const char* n : {"Chan5.V2", "CHAN5.v2", "chan5.V2"}) touch(n);
  EXPECT_EQ(names.listings().variants(".", "chan5.v2"), (std::vector<std::string>{"CHAN5.v2", "Chan5.V2", "chan5.V2"}));
  EXPECT_EQ(names.listings().variants(".", "OTHER5999.DAT"), (std::vector<std::string>{"other5999.dat"}));
  std::filesystem::remove("CHAN5.v2");
  touch("other5999.DAT");
  touch("new.tmp");
  std::filesystem::rename("new.tmp", "chan5.V2");  // over a name there already: kept once
  EXPECT_EQ(names.listings().variants(".", "chan5.v2"), (std::vector<std::string>{"Chan5.V2", "chan5.V2"}));
  EXPECT_EQ(names.listings().variants(".", "OTHER5999.DAT"),
            (std::vector<std::string>{"other5999.DAT", "other5999.dat"}));
  EXPECT_EQ(dirs.reads, 1);
}

// A name under which the run writes or makes a file of its own is looked up without reading a
// large directory whose names are not at hand: it is taken as written (a file under another
// letter case is another file there). A name that must stand for a file is still found under
// another letter case, which reads the names once; from then on they are at hand, and a name to
// be written finds its file under another case as in a small directory, where the names are
// always read.
TEST(DirListings, AFileToBeWrittenReadsNoLargeDirectory) {
  struct Case {
    const char* what;
    int others;  // names beside CHAN001.V2
    bool large;
  } cases[] = {{"a directory of a block", 10, false}, {"a directory of many blocks", 400, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Names n;
    for (int i = 0; i < c.others; ++i) n.disk.put("other" + std::to_string(i) + ".dat", "x\n");
    n.disk.put("CHAN001.V2", "theirs\n");
    FileLayer files(n.names);
    const std::string own = c.large ? "chan001.v2" : "CHAN001.V2";
    EXPECT_EQ(n.names.find_to_write("chan001.v2").path, own);
    EXPECT_EQ(files.exists_to_write("chan001.v2"), !c.large);
    IoStatus st = IoStatus::Ok;
    EXPECT_EQ(files.open(10, "report.log", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
    EXPECT_EQ(files.close(10), IoStatus::Ok);
    std::unique_ptr<WriteStream> made = files.make_new("chan002.v2", st);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->close(), IoStatus::Ok);
    EXPECT_EQ(n.disk.reads, c.large ? 0 : 1);

    // A name that must be there: found under another case, by a read of the names.
    EXPECT_EQ(n.names.host("Chan001.v2"), "CHAN001.V2");
    EXPECT_EQ(files.open(11, "chan001.V2", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
    EXPECT_EQ(files.path(11), "CHAN001.V2");
    EXPECT_EQ(n.disk.reads, 1);
    // Now at hand: the file under another case is the name's, and nothing is made beside it.
    EXPECT_EQ(n.names.find_to_write("chan001.v2").path, "CHAN001.V2");
    EXPECT_EQ(files.make_new("chan001.v2", st), nullptr);
    EXPECT_EQ(st, IoStatus::Exists);
    EXPECT_EQ(n.disk.content("CHAN001.V2"), "theirs\n");
    EXPECT_FALSE(n.disk.has("chan001.v2"));
    EXPECT_EQ(n.disk.reads, 1);
  }
}

// The same on the real disk, whose directories tell their size themselves.
TEST(DirListings, AFileToBeWrittenReadsNoLargeRealDirectory) {
  ScratchDir scratch;
  Drives drives;
  RealDisk disk;
  CountingReads<RealDirWatcher> dirs;
  DosNames names(disk, dirs, drives);
  FileLayer files(names);
  for (int i = 0; i < 500; ++i) touch("other" + std::to_string(i) + ".dat");
  touch("TESSARON.LOG");
  EXPECT_EQ(files.open(10, "Tessaron.log", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  EXPECT_EQ(files.path(10), "Tessaron.log");
  EXPECT_EQ(files.close(10), IoStatus::Ok);
  IoStatus st = IoStatus::Ok;
  std::unique_ptr<WriteStream> made = files.make_new("chan001.v2", st);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->close(), IoStatus::Ok);
  EXPECT_EQ(dirs.reads, 0);
  EXPECT_EQ(names.host("OTHER42.DAT"), "other42.dat");
  EXPECT_EQ(dirs.reads, 1);
  EXPECT_TRUE(std::filesystem::exists("TESSARON.LOG"));
}

namespace {

// Counts the looks at a directory's version as well.
template <class Base>
class CountingLooks : public CountingReads<Base> {
 public:
  bool dir_version(const std::string& dir, DirVersion& out) override {
    ++looks;
    return Base::dir_version(dir, out);
  }
  int looks = 0;
};

}  // namespace

// Channel files made one after another in a large directory whose listing the run keeps: the
// version the last making left serves as the look before the next one where nothing of the
// run's came between; any other call, or a small directory, has it looked at again.
TEST(DirListings, MakingsBackToBackShareTheirLooks) {
  struct Case {
    const char* what;
    int others;
    bool call_between;  // a call of the run's to the disk between two makings
    int looks;          // looks at the version for each making after the first
  } cases[] = {{"a large directory, back to back", 400, false, 1},
               {"a large directory, a call between", 400, true, 2},
               {"a small directory, back to back", 10, false, 2},
               {"a small directory, a call between", 10, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drives drives;
    CountingLooks<MemoryDisk> disk;
    disk.watchable = false;
    disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
    DosNames names{disk, disk, drives};
    FileLayer files(names);
    for (int i = 0; i < c.others; ++i) disk.put("other" + std::to_string(i) + ".dat", "x\n");
    disk.now.second = 5;
    EXPECT_EQ(names.host("OTHER1.DAT"), "other1.dat");  // the listing is read and kept
    IoStatus st = IoStatus::Ok;
    for (int k = 1; k <= 4; ++k) {
      if (c.call_between) (void)names.disk().stat("other1.dat");
      const int looks = disk.looks;
      std::unique_ptr<WriteStream> made = files.make_new("chan00" + std::to_string(k) + ".v2", st);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->close(), IoStatus::Ok);
      if (k > 1) {
        EXPECT_EQ(disk.looks - looks, c.looks) << k;
      }
    }
    // The kept listing has taken each of the run's files in without a read.
    const int reads = disk.reads;
    EXPECT_EQ(names.host("CHAN003.V2"), "chan003.v2");
    EXPECT_EQ(disk.reads, reads);
  }
}

// Channel files whose makings are in flight together (looked up and begun on the run's thread,
// made elsewhere, their outcomes noted later in any order): the directory is looked at when the
// first begins and once more when the last is noted, not for each; a name in flight is taken in
// every letter case; the kept listing holds each file made once its making is noted. A making
// that fails (another process made the name after the lookup) ends what the span vouches for,
// so that the next answer reads the directory afresh and sees the other's file. A change of
// another process between two spans is seen as before.
TEST(DirListings, MakingsInFlightTogetherShareOneLook) {
  struct Case {
    const char* what;
    int others;
  } cases[] = {{"a large directory", 400}, {"a small directory", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool small = c.others < 100;
    Drives drives;
    CountingLooks<MemoryDisk> disk;
    disk.watchable = false;
    disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
    DosNames names{disk, disk, drives};
    FileLayer files(names);
    for (int i = 0; i < c.others; ++i) disk.put("other" + std::to_string(i) + ".dat", "x\n");
    disk.now.second = 5;
    EXPECT_EQ(names.host("OTHER1.DAT"), "other1.dat");  // the listing is read and kept
    IoStatus st = IoStatus::Ok;
    const int looks = disk.looks, reads = disk.reads;
    std::vector<FileLayer::ToMake> made;
    for (const char* n : {"chan001.v2", "chan002.v2", "chan003.v2", "chan004.v2"}) {
      made.push_back(files.reserve_new(n, st));
      ASSERT_NE(made.back().disk, nullptr) << n;
    }
    EXPECT_EQ(disk.looks - looks, 1) << "the directory was looked at for each making begun";
    for (const char* n : {"CHAN002.V2", "chan002.v2"}) {
      EXPECT_EQ(files.reserve_new(n, st).disk, nullptr) << n;
      EXPECT_EQ(st, IoStatus::Exists) << n;
    }
    for (const FileLayer::ToMake& m : made) {
      Outcome err;
      ASSERT_EQ(m.disk->create_new(m.path, err)->close(), Outcome::Ok);
    }
    for (const char* n : {"chan003.v2", "chan001.v2", "chan004.v2"}) files.made_new(n, true);
    EXPECT_EQ(disk.looks - looks, 1) << "the directory was looked at before the last making was noted";
    files.made_new("chan002.v2", true);
    EXPECT_EQ(disk.looks - looks, 2);
    EXPECT_EQ(names.host("CHAN003.V2"), "chan003.v2");
    EXPECT_EQ(disk.reads, reads) << "the listing did not take the run's files in";

    // Another process makes a name after the lookup: the making fails on it.
    const FileLayer::ToMake late = files.reserve_new("chan005.v2", st);
    ASSERT_NE(late.disk, nullptr);
    disk.put("chan005.v2", "another process's\n");
    Outcome err;
    EXPECT_EQ(late.disk->create_new(late.path, err), nullptr);
    EXPECT_TRUE(err.is(Outcome::Exists));
    files.made_new("chan005.v2", false);
    EXPECT_EQ(names.host("CHAN005.V2"), "chan005.v2");

    // Another process's file between two spans, a second later.
    disk.now.second = 7;
    disk.put("CHAN006.V2", "another process's\n");
    const FileLayer::ToMake next = files.reserve_new("chan006.v2", st);
    // A small directory is read afresh and the name is taken under the other's case; in a
    // large one a name to be made is taken as written, without reading it.
    EXPECT_EQ(next.disk == nullptr, small);
    if (next.disk) files.made_new("chan006.v2", false);
  }
}
