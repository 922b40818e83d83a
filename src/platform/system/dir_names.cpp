#include "platform/system/dir_names.h"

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
#include <cstring>
#include <latch>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system/path_at.h"

namespace tessaron {

namespace {

constexpr long kExt4Magic = 0xEF53;
// Below this size (a few thousand names) one thread reads the directory in less time than it
// takes to start another.
constexpr std::size_t kSplitFrom = 64 * 1024;
constexpr unsigned kMaxParts = 8;
// In an indexed ext4 directory the position of an entry is the hash of its name, 63 bits wide
// for a 64-bit process; seeking to a position gives the names from that hash on, in hash order.
constexpr std::uint64_t kHashEnd = std::uint64_t{1} << 63;
constexpr std::uint64_t kToEnd = UINT64_MAX;

// Appends the names of the open directory fd from position `from` on, as long as their position
// lies below `to`; to the end with kToEnd, whatever the positions are. 0 or an error number.
int read_range(int fd, std::uint64_t from, std::uint64_t to, std::string& out) {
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
      if (!is_dot_entry(e->d_name)) out.append(e->d_name, std::strlen(e->d_name) + 1);
      pos = static_cast<std::uint64_t>(e->d_off);
    }
  }
}

// Whether the open directory fd is large and one whose positions are hashes that can be sought.
bool hash_ordered(int fd, const struct stat& st) {
  if (static_cast<std::size_t>(st.st_size) < kSplitFrom) return false;
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0 || fs.f_type != kExt4Magic) return false;
  int flags = 0;
  return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL) != 0;
}

// Reads the directory in `parts` hash ranges at once, each on a thread of its own that hands it
// to out: 0, or the first error of a part. The threads wait until all are made: a thread that
// starts on its work at once shares the processor of the thread that made it, which here then
// made the next one only when the first was done; for the same reason this thread takes no part.
int read_in_parts(int fd, unsigned parts, std::size_t bytes, NameSink& out) {
  std::vector<int> err(parts, 0);
  const std::uint64_t step = kHashEnd / parts;
  out.parts(parts);
  const auto part = [&](unsigned k) {
    // Each part reads through a descriptor of its own, opened on the very directory fd is.
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) {
      err[k] = errno;
      return;
    }
    // A part that memory runs short for fails like one that cannot be read: the directory is
    // then read from start to end on the calling thread.
    try {
      std::string text;
      text.reserve(bytes / parts + bytes / (4 * parts));
      err[k] = read_range(own, step * k, k + 1 == parts ? kToEnd : step * (k + 1), text);
      if (err[k] == 0) out.part(k, std::move(text));
    } catch (const std::bad_alloc&) {
      err[k] = ENOMEM;
    }
    ::close(own);
  };
  std::latch go(1);
  std::vector<std::thread> threads;
  try {
    for (unsigned k = 0; k < parts; ++k)
      threads.emplace_back([&, k] {
        go.wait();
        part(k);
      });
  } catch (const std::system_error&) {
    // No more threads to be had: the parts that have one are read, and the reading is then
    // made again from start to end.
    err[threads.size()] = EAGAIN;
  } catch (const std::bad_alloc&) {
    err[threads.size()] = ENOMEM;  // nor memory for one
  }
  go.count_down();
  for (std::thread& t : threads) t.join();
  for (const int e : err)
    if (e != 0) return e;
  return 0;
}

}  // namespace

int read_dir_names(const std::string& dir, unsigned threads, NameSink& out, const std::uint64_t* size) {
  const std::string path = dir.empty() ? "." : dir;
  const PathAt at(path);
  if (!at.ok()) return at.err().number();
  const int fd = ::openat(at.dir(), at.rest(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (size)
    st.st_size = static_cast<off_t>(*size);
  else if (::fstat(fd, &st) != 0)
    st.st_size = 0;
  // A directory's size tells roughly how long its names are together (an entry takes some 20 to
  // 40 bytes of it), so that a large one is not copied again and again as the text grows.
  const std::size_t bytes =
      st.st_size > 0 ? std::min<std::size_t>(static_cast<std::size_t>(st.st_size) / 2, std::size_t{64} << 20) : 0;
  const unsigned parts = std::min(threads, kMaxParts);
  int e = -1;
  if (parts > 1 && bytes > 0 && hash_ordered(fd, st)) e = read_in_parts(fd, parts, bytes, out);
  if (e != 0) {  // one reading from start to end, also where the parts failed
    std::string text;
    text.reserve(bytes);
    e = read_range(fd, 0, kToEnd, text);
    out.parts(1);
    out.part(0, std::move(text));
  }
  ::close(fd);
  return e;
}

}  // namespace tessaron
