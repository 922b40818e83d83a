// Filling channel files on worker threads: the record file is read in windows shared by the
// jobs that write from them, and each channel file is filled by one job from the pieces handed
// in for it. A job decides line by line what the channel file takes unchanged (past the lines
// that the reader, counting them, already found to be so) and writes runs of such lines
// straight from the window they were read into; the lines that change are written as the
// channel file takes them, gathered with short runs into larger writes. Every byte comes from
// the windows: the record file is not read a second time, so a channel file holds the lines
// the reader looked at even where the record file is rewritten during the run.
//
// Where the plan allows it and the channel file can be written at positions, each piece's place
// in it is known when the piece is handed in (what its lines become is counted then), so the
// pieces of one long channel can be written by several workers at once, each at its own place;
// the failure at the lowest place is the job's, as writing in order would meet it first. On a
// disk close to full they are written one after the other instead, so that the disk fills at
// the byte it would fill at in order. (The split does not ask for it: the kernel takes the
// writes into one file one at a time, so workers writing the same file only wait on each other.)
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/disk.h"
#include "platform/worker_pool.h"
#include "splitter/block_header.h"

namespace tessaron {

// A stretch of the record file read into memory; shared by the reader and the jobs that write
// from it, and free again when the last of them is done with it.
struct Window {
  Bytes bytes;              // room of the window size, made at first use
  std::size_t len = 0;      // bytes read into it
  int users = 0;            // guarded by the pool's lock
};

// A fixed set of windows: what a split holds of the record file at most.
class WindowPool {
 public:
  WindowPool(std::size_t count, std::size_t size);
  // A free window with one user; waits for one to come free.
  Window* take();
  void share(Window* w);    // one more user
  void release(Window* w);  // one user fewer; free when none is left
  std::size_t size() const { return size_; }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Window>> all_;
  std::vector<Window*> free_;
  std::size_t size_;
};

// One piece of a channel file: the lines window->bytes[begin, end) (whole lines of the record
// file, each written as the channel file takes it; those in [begin, plain) are known to be taken
// unchanged), or text written as it stands, or (with line set) text that is the first 80
// characters of one line, written as any changed line.
struct Piece {
  Window* window = nullptr;
  std::size_t begin = 0, end = 0, plain = 0;
  std::string text;
  bool line = false;
};

// What a job is told about its channel file.
struct FillPlan {
  WriteStream* out = nullptr;
  bool crlf = false;  // the channel file ends its lines with CRLF
  // Whether the pieces may be written at their own places by several workers, where the stream
  // can write at positions; else one after the other.
  bool spread = false;
  // Then asked as pieces are handed in: whether they must for now be written in their order (a
  // disk close to full). Unset: never.
  std::function<bool()> in_order = nullptr;
};

// Writes pieces from one place in a channel file on: one writer for each piece written at its own
// place, and one for the pieces written in order.
class PieceWriter;

// Fills one channel file. The pieces are handed in on the run's thread and written on workers:
// at their own places by any worker where the plan allows it and the stream can write at
// positions, else one after the other; the run waits for the end before it closes the file.

class ChannelJob : public std::enable_shared_from_this<ChannelJob> {
 public:
  ChannelJob(WorkerPool& pool, WindowPool& windows, const FillPlan& plan);
  ~ChannelJob();
  // Hands in the next piece; a window piece keeps its window until it is written.
  void add(Piece p);
  // No more pieces: the file is complete when the ones handed in are written.
  void finish();
  // Whether every piece is written (after finish).
  bool done();
  // Waits until done and returns the status of the writes: 0, or the first failure.
  int wait();
  // Writes nothing more; the pieces still waiting only give their windows back.
  void abandon();
  // Whether the channel file ends its lines with CRLF.
  bool crlf() const { return plan_.crlf; }

 private:
  // A piece and where in the channel file it goes.
  struct Placed {
    Piece piece;
    std::uint64_t at = 0;
  };
  void drain();
  void write_spread(Placed& p);
  bool spread_now();
  void failed(std::uint64_t at, int err);
  void complete_if_idle();

  WorkerPool& pool_;
  WindowPool& windows_;
  const FillPlan plan_;
  const bool positional_;  // pieces can go to their own places in the file
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Placed> queue_;      // the pieces written in order, by one worker at a time
  std::uint64_t next_at_ = 0;     // where the next piece handed in goes (run's thread only)
  std::uint64_t asked_until_ = 0; // pieces may spread up to here without asking again (run's thread only)
  bool spread_ok_ = false;        // what the last asking said (run's thread only)
  int spread_ = 0;                // pieces being written at their own places
  bool running_ = false, finished_ = false, complete_ = false, abandoned_ = false;
  // The failure at the lowest place, as writing in order would have met it first; pieces past
  // it are not written.
  int err_ = 0;
  std::uint64_t fail_at_ = ~std::uint64_t{0};
  std::unique_ptr<PieceWriter> serial_;  // the writer of the pieces in order (worker's), made at first use
};

}  // namespace tessaron
