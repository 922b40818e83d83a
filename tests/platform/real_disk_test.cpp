// The real disk's opens by what a name stands for: files are written only where the name is a
// regular file of one name or free, never through a link, symbolic or hard, never into a pipe or a device, and a new file only
// where the name stands for nothing at all. Nothing waits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/real_dir_watcher.h"
#include "platform/real_disk.h"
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
    int write, create, read;  // the error of open_write, create_new and open_read; 0 opens
  } cases[] = {
      {"nothing", What::Missing, 0, 0, ENOENT},
      {"a regular file", What::Regular, 0, EEXIST, 0},
      {"a directory", What::Directory, EISDIR, EEXIST, EISDIR},
      {"a link to a file elsewhere", What::Link, ELOOP, EEXIST, 0},  // a record file may be a link
      {"a link that leads nowhere", What::DanglingLink, ELOOP, EEXIST, ENOENT},
      // A file of two names: writing through one would change what the other shows.
      {"a file that has another name too", What::HardLink, EMLINK, EEXIST, 0},
      {"a pipe", What::Pipe, ENODEV, EEXIST, ENODEV},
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
      int err = -1;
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
      EXPECT_EQ(opened, err == 0);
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
  int err = 0;
  EXPECT_EQ(disk.open_write("/dev/null", false, err), nullptr);
  EXPECT_EQ(err, ENODEV);
  err = 0;
  EXPECT_EQ(disk.open_read("/dev/null", err), nullptr);
  EXPECT_EQ(err, ENODEV);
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
