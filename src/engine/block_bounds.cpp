#include "engine/block_bounds.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace tessaron {

namespace {

// A part of the file whose end lines one worker looks for: those whose line begins in
// [begin, end). An end line that reaches past end is read on to its LF.
struct Stretch {
  std::uint64_t begin = 0, end = 0;
  std::vector<std::uint64_t> ends;
  bool failed = false;
};

// The stretches a worker's share is cut into, so that the workers stay busy to the end.
constexpr std::uint64_t kStretchesPerWorker = 4;

// Reads up to n bytes at `at` into buf; false on a failure (s.failed set), got 0 at the end.
bool read_at(ReadStream& file, std::uint64_t at, char* buf, std::size_t n, std::size_t& got, Stretch& s) {
  if (file.read_at(at, buf, n, got).ok()) return true;
  s.failed = true;
  return false;
}

// Finds the ends of the end lines that begin in the stretch, `most` at most. The buffer holds
// the file's bytes from `from` on; a byte k of it is looked at with the two before it, which a
// new read keeps in front, so that "\n/&" is found across the reads.
void scan_stretch(ReadStream& file, Stretch& s, std::size_t most, std::vector<char>& buf) {
  char* const b = buf.data();
  const std::size_t room = buf.size();
  std::uint64_t from = s.begin >= 2 ? s.begin - 2 : 0;
  std::size_t len = 0, i = 0;
  bool want_lf = false;  // an end line begins in the stretch: its LF is looked for
  for (;;) {
    // Read on: up to the byte at s.end (an '&' there follows a line start before end), or while
    // an end line's LF is looked for, as far as it takes.
    if (len == room) {
      std::memmove(b, b + len - 2, 2);
      from += len - 2;
      len = i = 2;
    }
    const std::uint64_t have = from + len;
    std::size_t want = room - len;
    if (!want_lf) {
      if (have > s.end) return;
      want = static_cast<std::size_t>(std::min<std::uint64_t>(want, s.end + 1 - have));
    }
    std::size_t got = 0;
    if (!read_at(file, have, b + len, want, got, s)) return;
    if (got == 0) {
      // The file ends: an end line without a line end ends with it.
      if (want_lf) s.ends.push_back(have);
      return;
    }
    len += got;
    for (;;) {
      if (want_lf) {
        const auto* lf = static_cast<const char*>(std::memchr(b + i, '\n', len - i));
        if (!lf) {
          i = len;
          break;
        }
        i = static_cast<std::size_t>(lf - b) + 1;
        s.ends.push_back(from + i);
        want_lf = false;
        if (s.ends.size() >= most || from + i >= s.end) return;
        continue;
      }
      const auto* amp = static_cast<const char*>(std::memchr(b + i, '&', len - i));
      if (!amp) {
        i = len;
        break;
      }
      const auto k = static_cast<std::size_t>(amp - b);
      const std::uint64_t q = from + k;  // the '&'; the line would begin at q - 1
      if (q > s.end) return;
      i = k + 1;
      const bool line_start = (k >= 2 && b[k - 2] == '\n') || (from == 0 && k == 1);
      want_lf = line_start && b[k - 1] == '/' && q - 1 >= s.begin;
    }
  }
}

}  // namespace

std::vector<std::uint64_t> find_block_bounds(ReadStream& file, std::uint64_t size, WorkerPool& pool,
                                             std::size_t most, std::size_t buffer_size) {
  const std::uint64_t workers = std::max(1u, pool.threads());
  const std::uint64_t count =
      std::clamp<std::uint64_t>(size / std::max<std::size_t>(buffer_size, 2), 1, workers * kStretchesPerWorker);
  std::vector<Stretch> stretches(count);
  for (std::uint64_t j = 0; j < count; ++j) {
    stretches[j].begin = size * j / count;
    stretches[j].end = size * (j + 1) / count;
  }
  std::mutex mu;
  std::condition_variable cv;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> lost{false};  // a worker had no memory for its buffer
  std::size_t running = static_cast<std::size_t>(std::min(workers, count));
  const std::size_t tasks = running;
  for (std::size_t t = 0; t < tasks; ++t)
    pool.post([&] {
      try {
        std::vector<char> buf(std::max<std::size_t>(buffer_size, 4));
        for (std::size_t j; (j = next.fetch_add(1)) < stretches.size();) scan_stretch(file, stretches[j], most, buf);
      } catch (const std::bad_alloc&) {
        // No buffer: the bounds count as not found.
        lost = true;
      }
      const std::lock_guard<std::mutex> lock(mu);
      if (--running == 0) cv.notify_all();
    });
  {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return running == 0; });
  }
  std::vector<std::uint64_t> ends;
  if (lost) return ends;
  for (const Stretch& s : stretches) {
    for (const std::uint64_t e : s.ends) {
      if (ends.size() >= most) return ends;
      ends.push_back(e);
    }
    if (s.failed) break;
  }
  return ends;
}

}  // namespace tessaron
