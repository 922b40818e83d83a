#include "engine/block_workers.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "engine/block_scanner.h"
#include "engine/range_stream.h"
#include "engine/record_reader.h"

namespace tessaron {

BlockWorkers::BlockWorkers(ReadStream& file, std::size_t blocks, WorkerPool& pool, std::size_t window)
    : file_(file), blocks_(blocks), windows_(pool.threads() + 1, window) {
  // One window for each worker and one more: a worker holds two only while the start of a line
  // that runs past its window is taken into the next, and gives the first back at once (its
  // pieces are written before its reader goes on), so one waiting for its second always finds
  // one coming free.
  const unsigned workers = pool.threads();
  try {
    for (unsigned w = 0; w < workers; ++w) {
      {
        const std::lock_guard<std::mutex> lock(mu_);
        ++running_;
      }
      pool.post([this] { work(); });
    }
  } catch (...) {
    // A task that could not be queued runs nowhere: it is not waited for, the others are.
    {
      const std::lock_guard<std::mutex> lock(mu_);
      --running_;
    }
    stop();
    throw;
  }
}

BlockWorkers::~BlockWorkers() { stop(); }

void BlockWorkers::stop() {
  std::unique_lock<std::mutex> lock(mu_);
  stop_ = true;
  work_.notify_all();
  for (Block& b : blocks_) b.cv.notify_all();
  ended_.wait(lock, [this] { return running_ == 0; });
}

void BlockWorkers::read(std::size_t k, std::uint64_t from, std::uint64_t end, ChannelJob* job) {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    blocks_[k].from = from;
    blocks_[k].end = end;
    blocks_[k].job = job;
    queue_.push_back(k);
  }
  work_.notify_one();
}

bool BlockWorkers::whole(std::size_t k) {
  std::unique_lock<std::mutex> lock(mu_);
  blocks_[k].cv.wait(lock, [&] { return blocks_[k].done || stop_; });
  return blocks_[k].done && blocks_[k].whole;
}

bool BlockWorkers::read_through(std::size_t k) {
  const std::lock_guard<std::mutex> lock(mu_);
  return blocks_[k].done;
}

void BlockWorkers::work() {
  for (;;) {
    Block* b = nullptr;
    {
      std::unique_lock<std::mutex> lock(mu_);
      work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) break;
      b = &blocks_[queue_.front()];
      queue_.pop_front();
    }
    bool whole = false;
    try {
      whole = read_block(*b);
    } catch (const std::bad_alloc&) {
      // A block that cannot be read for want of memory is not whole; the plan reads on from it
      // in the one reader's way.
    }
    {
      const std::lock_guard<std::mutex> lock(mu_);
      b->whole = whole;
      b->done = true;
    }
    // The block lives until this task has ended, which stop waits for.
    b->cv.notify_all();
  }
  const std::lock_guard<std::mutex> lock(mu_);
  if (--running_ == 0) ended_.notify_all();
}

bool BlockWorkers::read_block(Block& b) {
  RangeStream range(file_, b.from, b.end, &stop_);
  RecordReader reader(range, windows_);
  BlockScanner scan(reader);
  reader.copy_into(b.job);
  const BlockBody body = scan.read_body(false);
  reader.copy_into(nullptr);
  if (b.job) b.job->finish();
  // The range ends just past the end line: nothing may follow it there.
  std::string_view line;
  return body.end == BlockBody::End::EndLine && reader.next(line) == IoStatus::Eof;
}

}  // namespace tessaron
