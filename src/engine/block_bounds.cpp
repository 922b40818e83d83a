#include "engine/block_bounds.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tessaron {

namespace {

// The stretches a worker's share is cut into, so that the workers stay busy to the end and the
// first ends are known soon.
constexpr std::uint64_t kStretchesPerWorker = 4;

}  // namespace

BlockBounds::BlockBounds(ReadStream& file, std::uint64_t size, WorkerPool& pool, std::size_t most,
                         std::size_t buffer_size)
    : file_(file), most_(most), buffer_(std::max<std::size_t>(buffer_size, 4)) {
  const std::uint64_t workers = std::max(1u, pool.threads());
  const std::uint64_t count = std::clamp<std::uint64_t>(size / buffer_, 1, workers * kStretchesPerWorker);
  stretches_.resize(count);
  for (std::uint64_t j = 0; j < count; ++j) {
    stretches_[j].begin = size * j / count;
    stretches_[j].end = size * (j + 1) / count;
  }
  const auto tasks = static_cast<std::size_t>(std::min(workers, count));
  try {
    for (std::size_t t = 0; t < tasks; ++t) {
      {
        const std::lock_guard<std::mutex> lock(mu_);
        ++running_;
      }
      pool.post([this] { work(); });
    }
  } catch (...) {
    // A task that could not be queued runs nowhere: it is not waited for, the others are.
    stop_ = true;
    std::unique_lock<std::mutex> lock(mu_);
    --running_;
    cv_.wait(lock, [this] { return running_ == 0; });
    throw;
  }
}

BlockBounds::~BlockBounds() {
  stop_ = true;
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return running_ == 0; });
}

void BlockBounds::work() {
  try {
    std::vector<char> buf(buffer_);
    for (std::size_t j; !stop_ && (j = next_.fetch_add(1)) < stretches_.size();) {
      scan(stretches_[j], buf);
      const std::lock_guard<std::mutex> lock(mu_);
      stretches_[j].done = true;
      cv_.notify_all();
    }
  } catch (const std::bad_alloc&) {
    // No buffer: the ends from here on count as not found.
    const std::lock_guard<std::mutex> lock(mu_);
    lost_ = true;
  }
  const std::lock_guard<std::mutex> lock(mu_);
  --running_;
  cv_.notify_all();
}

std::optional<std::uint64_t> BlockBounds::end(std::size_t k) {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    // The stretches read in order hand their ends on.
    while (!over_ && merged_ < stretches_.size() && stretches_[merged_].done) {
      const Stretch& s = stretches_[merged_++];
      for (const std::uint64_t e : s.ends)
        if (ends_.size() < most_) ends_.push_back(e);
      over_ = s.failed || ends_.size() >= most_;
    }
    if (merged_ == stretches_.size()) over_ = true;
    if (k < ends_.size()) return ends_[k];
    if (over_ || lost_ || (running_ == 0 && merged_ < stretches_.size())) return std::nullopt;
    cv_.wait(lock);
  }
}

// Finds the ends of the end lines that begin in the stretch, most_ at most. The buffer holds
// the file's bytes from `from` on; a byte k of it is looked at with the two before it, which a
// new read keeps in front, so that "\n/&" is found across the reads.
void BlockBounds::scan(Stretch& s, std::vector<char>& buf) {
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
    if (stop_ || !file_.read_at(have, b + len, want, got).ok()) {
      s.failed = true;
      return;
    }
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
        if (s.ends.size() >= most_ || from + i >= s.end) return;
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

}  // namespace tessaron
