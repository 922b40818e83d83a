// The standard streams a process was started without are opened on /dev/null before anything
// else, so that no file of the run takes their numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/system/real_platform.h"

namespace {

// In a child process: closes the descriptors, makes the standard streams, opens a file, and
// exits 0 when each closed descriptor is /dev/null, is told as missing (and no other is), and
// the file took a number above 2.
int check_in_child(const std::vector<int>& closed) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    struct stat null_st {};
    if (::stat("/dev/null", &null_st) != 0) ::_exit(2);
    for (int fd : closed) ::close(fd);
    tessaron::StandardStreams streams;
    for (int fd = 0; fd <= 2; ++fd)
      if (streams.missing[fd] != (std::find(closed.begin(), closed.end(), fd) != closed.end())) ::_exit(5);
    for (int fd : closed) {
      struct stat st {};
      if (::fstat(fd, &st) != 0 || st.st_rdev != null_st.st_rdev || !S_ISCHR(st.st_mode)) ::_exit(3);
    }
    const int file = ::open("/proc/self/exe", O_RDONLY);
    ::_exit(file > 2 ? 0 : 4);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

TEST(StandardStreams, ClosedOnesAreOpenedOnDevNull) {
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{}, {0}, {1}, {2}, {0, 2}, {0, 1, 2}}) {
    SCOPED_TRACE(closed.size());
    EXPECT_EQ(check_in_child(closed), 0);
  }
}
