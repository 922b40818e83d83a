#include "platform/dir_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <thread>

namespace tessaron {

namespace {

constexpr long kExt4Magic = 0xEF53;
// Below this size (a few thousand names) one thread reads the directory in less time than it
// takes to start another.
constexpr std::size_t kSplitFrom = 64 * 1024;
constexpr unsigned kMaxParts = 4;
// In an indexed ext4 directory a position is the hash of the name there, 63 bits wide for a
// 64-bit process; seeking to one gives the names from that hash on, in hash order.
constexpr std::uint64_t kHashEnd = std::uint64_t{1} << 63;
constexpr std::uint64_t kToEnd = UINT64_MAX;

bool is_dot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Reads the names of the open directory fd from position `from` on, as long as their position
// lies below `to`; to the end with kToEnd, whatever the positions are. 0 or an error number.
int read_range(int fd, std::uint64_t from, std::uint64_t to, std::vector<std::string>& out) {
  if (::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) return errno;
  alignas(8) std::array<char, 32 * 1024> buf;
  std::uint64_t pos = from;  // the position of the next entry
  for (;;) {
    const ssize_t n = ::getdents64(fd, buf.data(), buf.size());
    if (n < 0) return errno;
    if (n == 0) return 0;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buf.data() + at);
      at += e->d_reclen;
      if (to != kToEnd && pos >= to) return 0;
      if (!is_dot(e->d_name)) out.emplace_back(e->d_name);
      pos = static_cast<std::uint64_t>(e->d_off);
    }
  }
}

// Whether the open directory fd is one whose positions are hashes that can be sought to.
bool hash_ordered(int fd, const struct stat& st) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0 || fs.f_type != kExt4Magic) return false;
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL) != 0 &&
         static_cast<std::size_t>(st.st_size) >= kSplitFrom;
}

// Reads the directory in `parts` hash ranges at once, the first on this thread; false when any
// part failed, and out is then as it was.
bool read_in_parts(int fd, unsigned parts, std::size_t expected, std::vector<std::string>& out) {
  std::vector<std::vector<std::string>> got(parts);
  std::vector<int> err(parts, 0);
  const std::uint64_t step = kHashEnd / parts;
  const auto part = [&](unsigned k) {
    // Each part reads through a descriptor of its own, opened on the very directory fd is, and
    // into a list of its own thread until it is done: lists side by side would share the
    // processor's cache lines between the threads.
    const int own = k == 0 ? fd : ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) {
      err[k] = errno;
      return;
    }
    std::vector<std::string> mine;
    mine.reserve(expected / parts + expected / (4 * parts));
    const std::uint64_t to = k + 1 == parts ? kToEnd : step * (k + 1);
    err[k] = read_range(own, step * k, to, mine);
    if (own != fd) ::close(own);
    got[k] = std::move(mine);
  };
  std::vector<std::thread> others;
  for (unsigned k = 1; k < parts; ++k) others.emplace_back(part, k);
  part(0);
  for (std::thread& t : others) t.join();
  if (std::any_of(err.begin(), err.end(), [](int e) { return e != 0; })) return false;
  std::size_t total = out.size();
  for (const auto& g : got) total += g.size();
  out.reserve(total);
  for (auto& g : got) std::move(g.begin(), g.end(), std::back_inserter(out));
  return true;
}

}  // namespace

int read_dir_names(const std::string& dir, unsigned threads, std::vector<std::string>& out) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && st.st_size > 0;
  // A directory's size tells roughly how many names it holds (a name takes some 20 to 40 bytes
  // of it), so that a large one is not copied again and again as the list grows.
  const std::size_t expected = sized ? std::min<std::size_t>(static_cast<std::size_t>(st.st_size) / 32, std::size_t{1} << 20) : 0;
  out.reserve(out.size() + expected);
  const unsigned parts = std::min(threads, kMaxParts);
  if (parts > 1 && sized && hash_ordered(fd, st) && read_in_parts(fd, parts, expected, out)) {
    ::close(fd);
    return 0;
  }
  const int e = read_range(fd, 0, kToEnd, out);
  ::close(fd);
  return e;
}

}  // namespace tessaron
