// ctest labels: threads
// The real directory watcher: when an unchanged version proves a listing true, and what a
// change queue that overflowed makes of the listing it kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dir_listings.h"
#include "platform/system/real_dir_watcher.h"
#include "support/counting_reads.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::ScratchDir;

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

std::int64_t now_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return std::int64_t{t.tv_sec} * kSecond + t.tv_nsec;
}

// Makes an empty file; false when it could not be made.
bool touch(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  return fd >= 0 && ::close(fd) == 0;
}

}  // namespace

// A change a second or two old may still be followed by one in the same tick of a file system's
// timestamps (two seconds on FAT, and the kernel's stamps lag its clock): only a change well past
// that proves that the next one moves the version. Either time counts: a directory whose
// modification time was set back has its change time now.
TEST(RealDirWatcher, SettledOnlyOnceTheLastChangeLiesPastATick) {
  RealDirWatcher dirs;
  struct Case {
    const char* what;
    std::int64_t mtime_ago, ctime_ago;  // how long ago each time lies
    bool want;
  } cases[] = {
      {"just now", 0, 0, false},
      {"a second ago", kSecond, kSecond, false},
      {"two seconds ago", 2 * kSecond, 2 * kSecond, false},
      {"ten seconds ago", 10 * kSecond, 10 * kSecond, true},
      {"an hour ago", 3600 * kSecond, 3600 * kSecond, true},
      {"changed a second ago, modified an hour ago", 3600 * kSecond, kSecond, false},
      {"modified a second ago, changed an hour ago", kSecond, 3600 * kSecond, false},
  };
  for (const Case& c : cases) {
    const std::int64_t now = now_ns();
    DirVersion v;
    v.mtime_ns = now - c.mtime_ago;
    v.ctime_ns = now - c.ctime_ago;
    EXPECT_EQ(dirs.settled(v), c.want) << c.what;
  }

  // A directory on the disk: changed just now, then its modification time set an hour back.
  ScratchDir scratch;
  ASSERT_TRUE(touch("a.txt"));
  DirVersion v;
  ASSERT_TRUE(dirs.dir_version(".", v));
  EXPECT_FALSE(dirs.settled(v)) << "a name made just now";
  const timespec back[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, ".", back, 0), 0);
  ASSERT_TRUE(dirs.dir_version(".", v));
  EXPECT_FALSE(dirs.settled(v)) << "its time set back just now";
}

// More changes between two lookups than the kernel's change queue holds: the reports that were
// lost make the watched listing read afresh, so a name made after the queue was full is found,
// and a name removed then is gone.
TEST(RealDirWatcher, AnOverflowOfTheChangeQueueMakesTheListingReadAfresh) {
  long limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  if (limit <= 0) GTEST_SKIP() << "the change queue's length cannot be read";
  constexpr long kAtMost = 200'000;
  if (limit > kAtMost) GTEST_SKIP() << "the change queue holds " << limit << " reports, more than this test makes";

  ScratchDir scratch;
  tessaron::testing::CountingReads<RealDirWatcher> dirs;
  dirs.set_watch_from(0);  // a watch even on a directory this small
  DirListings listings(dirs);
  ASSERT_TRUE(touch("Early.txt"));
  ASSERT_TRUE(touch("Other.txt"));
  EXPECT_EQ(listings.variants(".", "early.TXT"), std::vector<std::string>{"Early.txt"});
  ASSERT_GE(dirs.watch("."), 0) << "no watch: " << std::strerror(errno);
  ASSERT_EQ(dirs.reads, 1);

  // Each name made and removed again is two reports; the queue is full well before the end.
  for (long i = 0; i < limit / 2 + 100; ++i) {
    const std::string n = "n" + std::to_string(i);
    ASSERT_TRUE(touch(n));
    ASSERT_EQ(::unlink(n.c_str()), 0);
  }
  ASSERT_TRUE(touch("Late.TXT"));
  ASSERT_EQ(::unlink("Early.txt"), 0);

  EXPECT_EQ(listings.variants(".", "late.txt"), std::vector<std::string>{"Late.TXT"});
  EXPECT_EQ(listings.variants(".", "early.txt"), std::vector<std::string>{});
  EXPECT_EQ(listings.variants(".", "OTHER.TXT"), std::vector<std::string>{"Other.txt"});
  EXPECT_EQ(dirs.reads, 2) << "read afresh once";
  dirs.end_watches();
}
