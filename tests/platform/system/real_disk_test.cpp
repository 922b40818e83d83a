// The real disk's opens by what a name stands for: files are written only where the name is a
// regular file of one name or free, never through a link, symbolic or hard, never into a pipe or a device, and a new
// file only where the name stands for nothing at all. Nothing waits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_disk.h"
#include "support/deep_dir.h"
#include "support/scratch_dir.h"

using namespace tessaron;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

enum class What { Missing, Regular, Directory, Link, DanglingLink, HardLink, Pipe };

void make(What w, const fs::path& name, const fs::path& target) {
  switch (w) {
    case What::Missing:
      break;
    case What::Regular:
      std::ofstream(name) << "mine\n";
      break;
    case What::Directory:
      fs::create_directory(name);
      break;
    case What::Link:
      std::ofstream(target) << "elsewhere\n";
      fs::create_symlink(target, name);
      break;
    case What::DanglingLink:
      fs::create_symlink(target, name);
      break;
    case What::HardLink:
      std::ofstream(target) << "elsewhere\n";
      fs::create_hard_link(target, name);
      break;
    case What::Pipe:
      ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
      break;
  }
}

}  // namespace

TEST(RealDisk, OpensByWhatTheNameStandsFor) {
  struct Case {
    const char* what;
    What kind;
    Outcome write, create, read;  // the outcome of open_write, create_new and open_read
  } cases[] = {
      {"nothing", What::Missing, Outcome::Ok, Outcome::Ok, Outcome::NotFound},
      {"a regular file", What::Regular, Outcome::Ok, Outcome::Exists, Outcome::Ok},
      {"a directory", What::Directory, Outcome::IsDirectory, Outcome::Exists, Outcome::IsDirectory},
      // A record file may be a link.
      {"a link to a file elsewhere", What::Link, Outcome::IsLink, Outcome::Exists, Outcome::Ok},
      {"a link that leads nowhere", What::DanglingLink, Outcome::IsLink, Outcome::Exists, Outcome::NotFound},
      // A file of two names: writing through one would change what the other shows.
      {"a file that has another name too", What::HardLink, Outcome::HardLink, Outcome::Exists, Outcome::Ok},
      {"a pipe", What::Pipe, Outcome::IsDevice, Outcome::Exists, Outcome::IsDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tessaron::testing::ScratchDir dir;
    fs::create_directory("outside");
    const fs::path target = dir.path() / "outside" / "target";
    RealDisk disk;
    for (int op = 0; op < 3; ++op) {
      for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename() != "outside") fs::remove_all(e.path());
      fs::remove(target);
      make(c.kind, "name", target);
      Outcome err = Outcome::Other;
      bool opened = false;
      if (op == 0) {
        auto w = disk.open_write("name", false, err);
        opened = w != nullptr;
        EXPECT_EQ(err, c.write) << "open_write";
      } else if (op == 1) {
        auto w = disk.create_new("name", err);
        opened = w != nullptr;
        EXPECT_EQ(err, c.create) << "create_new";
      } else {
        auto rd = disk.open_read("name", err);
        opened = rd != nullptr;
        EXPECT_EQ(err, c.read) << "open_read";
      }
      EXPECT_EQ(opened, err.ok());
      // Nothing is written through a link, nor made where it leads.
      if (c.kind == What::Link || c.kind == What::HardLink) {
        EXPECT_EQ(slurp(target), "elsewhere\n");
      }
      if (c.kind == What::DanglingLink) {
        EXPECT_FALSE(fs::exists(target));
      }
      if (c.kind == What::Regular && op == 1) {
        EXPECT_EQ(slurp("name"), "mine\n");
      }
    }
  }
}

TEST(RealDisk, RefusesADevice) {
  // A device cannot be made in a scratch directory without privileges; /dev/null stands for one.
  RealDisk disk;
  Outcome err;
  EXPECT_EQ(disk.open_write("/dev/null", false, err), nullptr);
  EXPECT_EQ(err, Outcome::IsDevice);
  err = Outcome::Ok;
  EXPECT_EQ(disk.open_read("/dev/null", err), nullptr);
  EXPECT_EQ(err, Outcome::IsDevice);
}

// A directory is watched only where it is large enough for the watch to pay: a small one is
// read again when it changes, at little cost.
TEST(RealDiskWatch, OnlyALargeDirectoryIsWatched) {
  tessaron::testing::ScratchDir dir;
  fs::create_directory("small");
  fs::create_directory("large");
  for (int i = 0; i < 4000; ++i) std::ofstream("large/a_file_of_a_station_" + std::to_string(i) + ".v2");
  RealDirWatcher dirs;
  EXPECT_EQ(dirs.watch("small"), -1);
  struct stat st {};
  ASSERT_EQ(::stat("large", &st), 0);
  // On a file system that gives a directory's size by what its names take, as ext4 does.
  if (st.st_size > 4096) {
    EXPECT_GE(dirs.watch("large"), 0);
  }
  dirs.set_watch_from(0);
  EXPECT_GE(dirs.watch("small"), 0);
  dirs.end_watches();
}

// Below a path longer than the system's path limit, relative or absolute, every call of the disk
// reaches its file, and names are looked up under another letter case there too; a directory
// missing on the way is told as a missing file.
TEST(RealDisk, PathsBeyondTheLimitReachTheirFiles) {
  tessaron::testing::ScratchDir dir;
  const tessaron::testing::DeepDir deep(dir.path().string(), 4200);
  ASSERT_TRUE(deep.ok());
  for (const std::string& d : {deep.path(), dir.path().string() + "/" + deep.path()}) {
    SCOPED_TRACE(d.front() == '/' ? "absolute" : "relative");
    RealDisk disk;
    RealDirWatcher dirs;
    dirs.set_watch_from(0);
    Drives drives;
    DosNames names(disk, dirs, drives);
    const std::string file = d + "/Made.txt";
    Outcome err = Outcome::Other;
    auto w = disk.create_new(file, err);
    ASSERT_NE(w, nullptr) << err.number();
    EXPECT_EQ(w->write("made\n", 5), Outcome::Ok);
    EXPECT_EQ(w->close(), Outcome::Ok);
    EXPECT_EQ(disk.create_new(file, err), nullptr);
    EXPECT_EQ(err, Outcome::Exists);
    w = disk.open_write(file, true, err);
    ASSERT_NE(w, nullptr) << err.number();
    EXPECT_EQ(w->write("more\n", 5), Outcome::Ok);
    EXPECT_EQ(w->close(), Outcome::Ok);
    EXPECT_EQ(disk.stat(d).kind, Kind::Directory);
    const FileInfo fi = disk.stat(file);
    EXPECT_EQ(fi.kind, Kind::Regular);
    EXPECT_EQ(fi.size, 10u);
    auto r = disk.open_read(file, err);
    ASSERT_NE(r, nullptr) << err.number();
    char buf[16] = {};
    std::size_t got = 0;
    EXPECT_EQ(r->read(buf, sizeof buf, got), Outcome::Ok);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::string(buf), "made\nmore\n");
    const FileStamp when{1993, 3, 5, 14, 7, 8};
    EXPECT_EQ(disk.set_mtime(file, when), Outcome::Ok);
    EXPECT_EQ(disk.stat(file).mtime.minute, 7);
    std::vector<DirEntry> entries;
    ASSERT_EQ(disk.list(d, entries), Outcome::Ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Made.txt");
    EXPECT_EQ(entries[0].info.size, 10u);
    EXPECT_NE(disk.room(d), Disk::kNoLimit);
    EXPECT_EQ(names.find(d + "/MADE.TXT").path, file);
    EXPECT_EQ(names.find(d + "/MADE.TXT").info.kind, Kind::Regular);
    EXPECT_EQ(dirs.watch(d), -1) << "the kernel takes no watch by a path this long";

    const std::string beside = d + "/../nothere/" + std::string(200, 'n') + "/Made.txt";
    EXPECT_EQ(disk.stat(beside).kind, Kind::Missing);
    EXPECT_EQ(disk.open_read(beside, err), nullptr);
    EXPECT_EQ(err, Outcome::NotFound);

    EXPECT_EQ(disk.remove(file), Outcome::Ok);
    EXPECT_EQ(disk.stat(file).kind, Kind::Missing);
    EXPECT_FALSE(deep.has("Made.txt"));
  }
}
