// A stretch of a record file read as a stream of its own, by reads at a place: several of them
// read one file side by side, each a part of it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/disk.h"

namespace tessaron {

inline constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

// The bytes [start, end) of file (a positional stream), read from start on; end kToTheEnd for
// the rest of the file, however far it reaches when read. Where cancel is given and set, a read
// fails as one of the file would, so that a reader on another thread stops at its next read.
class RangeStream : public ReadStream {
 public:
  RangeStream(ReadStream& file, std::uint64_t start, std::uint64_t end = kToTheEnd,
              const std::atomic<bool>* cancel = nullptr)
      : file_(file), at_(start), end_(end), cancel_(cancel) {}

  // The stream reads from start on (before it is read, or again).
  void restart(std::uint64_t start) { at_ = start; }
  // Where the next read begins.
  std::uint64_t at() const { return at_; }

  Outcome read(char* buf, std::size_t n, std::size_t& got) override {
    got = 0;
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) return Outcome::Other;
    if (at_ >= end_) return Outcome::Ok;
    const std::uint64_t left = end_ - at_;
    const Outcome st = file_.read_at(at_, buf, static_cast<std::size_t>(std::min<std::uint64_t>(n, left)), got);
    if (st.ok()) at_ += got;
    return st;
  }

 private:
  ReadStream& file_;
  std::uint64_t at_, end_;
  const std::atomic<bool>* cancel_;
};

}  // namespace tessaron
