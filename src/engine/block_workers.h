// Reading the data lines of a large record file's blocks side by side: each worker of the pool
// reads one block's data lines at a time, from where its header ended to where a first look
// found its end, through the same block rules as the one reader of a split (a RecordReader and
// a BlockScanner over that range alone), in windows of its own. It copies the lines into the
// block's channel file from the windows it scanned them in (or only reads them), and tells
// whether the block ended with its end line exactly where its range ends. The plan, on the
// run's thread, hands the blocks out in block order; nothing here reaches the run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/channel_fill.h"
#include "platform/disk.h"
#include "platform/system/worker_pool.h"

namespace tessaron {

class BlockWorkers {
 public:
  // Starts a reader on every worker of pool (which has workers) for up to `blocks` blocks of
  // file, in windows of window bytes. Throws std::bad_alloc when the workers' windows cannot be
  // had.
  BlockWorkers(ReadStream& file, std::size_t blocks, WorkerPool& pool, std::size_t window);
  // Stops the workers and waits until none runs.
  ~BlockWorkers();
  BlockWorkers(const BlockWorkers&) = delete;
  BlockWorkers& operator=(const BlockWorkers&) = delete;

  // Block k's data lines, from offset `from` to its end `end`, are to be read next (after those
  // handed before), into job (null: into no file). The job is handed nothing but by the worker.
  void read(std::size_t k, std::uint64_t from, std::uint64_t end, ChannelJob* job);
  // Waits until block k (handed out) is read through: whether it is whole.
  bool whole(std::size_t k);
  // Whether block k (handed out) is read through, without waiting.
  bool read_through(std::size_t k);
  // The windows the workers read in, which their blocks' jobs are handed pieces of.
  WindowPool& windows() { return windows_; }
  // Stops the workers: a block not yet begun is not read, one being read fails at its next
  // read; waits until none runs. No job is handed anything after.
  void stop();

 private:
  // One block's data lines: its range, and what its worker found.
  struct Block {
    std::uint64_t from = 0, end = 0;
    ChannelJob* job = nullptr;
    bool done = false, whole = false;
    std::condition_variable cv;  // the plan waits on it: a block read through wakes it alone
  };
  void work();
  bool read_block(Block& b);

  ReadStream& file_;
  std::vector<Block> blocks_;
  WindowPool windows_;
  std::mutex mu_;
  std::condition_variable work_;   // a block was handed out, or the workers stop
  std::condition_variable ended_;  // the last worker's task ended
  std::deque<std::size_t> queue_;  // blocks handed out, not yet begun
  std::atomic<bool> stop_{false};
  std::size_t running_ = 0;  // the workers' tasks not yet ended
};

}  // namespace tessaron
