// The cheap first look at a large record file read side by side: where its lines that begin
// with "/&" end, found on several workers at once, each reading a stretch of the file into a
// buffer of its own. The bounds are only candidates for the blocks' ends: nothing written or
// decided comes from them, and each block read in its turn tells whether its end is there. They
// are handed out in order as soon as the stretches before them are read, so that the blocks
// whose ends are known are read while the look goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/disk.h"
#include "platform/system/worker_pool.h"

namespace tessaron {

class BlockBounds {
 public:
  // Starts looking for the ends of the end lines in the first size bytes of file (a positional
  // stream) on the workers of pool (which has workers), the first `most` of them at most, with a
  // buffer of buffer_size for each worker. An end is the offset just past the end line's LF, or
  // past the last byte read for a last line without one.
  BlockBounds(ReadStream& file, std::uint64_t size, WorkerPool& pool, std::size_t most, std::size_t buffer_size);
  // Stops the look and waits until no worker is at it.
  ~BlockBounds();
  BlockBounds(const BlockBounds&) = delete;
  BlockBounds& operator=(const BlockBounds&) = delete;

  // The k-th end (from 0), waiting until the stretches before it are read; none when there are
  // no more, or the look stopped before (a part of the file could not be read, the reading of
  // the blocks meets that failure itself).
  std::optional<std::uint64_t> end(std::size_t k);

 private:
  // A part of the file whose end lines one worker looks for: those whose line begins in
  // [begin, end). An end line that reaches past end is read on to its LF.
  struct Stretch {
    std::uint64_t begin = 0, end = 0;
    std::vector<std::uint64_t> ends;
    bool failed = false, done = false;
  };
  void work();
  void scan(Stretch& s, std::vector<char>& buf);

  ReadStream& file_;
  const std::size_t most_, buffer_;
  std::vector<Stretch> stretches_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<std::size_t> next_{0};  // the next stretch a worker takes
  std::atomic<bool> stop_{false};
  bool lost_ = false;                // a worker had no memory for its buffer
  std::size_t running_ = 0;          // the workers' tasks not yet ended
  std::vector<std::uint64_t> ends_;  // the ends of the stretches read in order so far
  std::size_t merged_ = 0;           // the stretches whose ends are in ends_
  bool over_ = false;                // no more ends come into ends_
};

}  // namespace tessaron
