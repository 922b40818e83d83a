// Filling channel files on worker threads: the record file is read in windows shared by the
// jobs that write from them, and each channel file is filled by one job, in the order its pieces
// were handed in. A job decides line by line what the channel file takes unchanged (past the
// lines that the reader, counting them, already found to be so) and writes runs of such lines
// straight from the window they were read into; the lines that change are written as the
// channel file takes them, gathered with short runs into larger writes. Every byte comes from
// the windows: the record file is not read a second time, so a channel file holds the lines
// the reader looked at even where the record file is rewritten during the run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/block_header.h"
#include "platform/disk.h"
#include "platform/io_status.h"
#include "platform/system/worker_pool.h"
#include "platform/text/bytes.h"

namespace tessaron {

// A stretch of the record file read into memory; shared by the reader and the jobs that write
// from it, and free again when the last of them is done with it.
struct Window {
  Bytes bytes;          // room of the window size, made at first use
  std::size_t len = 0;  // bytes read into it
  int users = 0;        // guarded by the pool's lock
};

// A fixed set of windows: what a split holds of the record file at most. The memory of the
// first two (as many as the reader holds at once: the window it reads from and the next) is
// claimed when the pool is made, and fails there (std::bad_alloc) when it cannot be had; that
// of the others at their first use, where a window whose memory cannot be had is given up, and
// the split goes on with the windows that have theirs.
class WindowPool {
 public:
  static constexpr std::size_t kClaimedAtOnce = 2;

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

// What a job is given of its channel file: its stream, or where to make it (make_on, make_at),
// which the job does before its first write, on the thread that fills it.
struct FillPlan {
  std::unique_ptr<WriteStream> out;  // the file's stream, the job's own
  bool crlf = false;                 // the channel file ends its lines with CRLF
  Disk* make_on = nullptr;           // where out is null: the disk to make the file new on
  std::string make_at{};             // and the path
};

// The order of a split's jobs, for a making that failed ahead and is tried again at its turn:
// once every job entered before it is complete (its file closed), as a file made after the
// ones before it are closed would be.
class JobTurns {
 public:
  // A new job's place, on the run's thread as the job is made.
  std::uint64_t enter();
  // The job at place k is complete.
  void leave(std::uint64_t k);
  // Waits until every job entered before place k is complete.
  void wait_turn(std::uint64_t k);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::set<std::uint64_t> open_;
  std::uint64_t next_ = 0;
  int waiting_ = 0;
};

// Fills one channel file and closes it. The pieces are handed in on the run's thread and written
// on a worker, one after the other; the run waits for the end before it takes the close's
// outcome. A job made held keeps its pieces until it is handed out (hand_out), so that the jobs
// of several short blocks reach a worker in one hand-off.
class ChannelJob : public std::enable_shared_from_this<ChannelJob> {
 public:
  // A job whose plan says where to make its file makes it before its first write; one with
  // turns tries a making that failed on anything but the name being taken once more at its turn.
  ChannelJob(WorkerPool& pool, WindowPool& windows, FillPlan plan, bool held = false, JobTurns* turns = nullptr);
  // Hands the held jobs to one worker, which fills them one after the other; only the last may
  // still be handed pieces (its pieces to come reach the worker as any job's do).
  // The worker makes the jobs' files first, one after the other, then fills them.
  static void hand_out(const std::vector<std::shared_ptr<ChannelJob>>& jobs, WorkerPool& pool);
  // Hands in the next piece; a window piece keeps its window until it is written.
  void add(Piece p);
  // No more pieces: the file is complete when the ones handed in are written.
  void finish();
  // Whether every piece is written (after finish).
  bool done();
  // Waits until done and returns the status of the writes: Ok, or the first failure. A job still
  // held is filled here, on the caller's thread.
  IoStatus wait();
  // Waits for the making of the job's file and returns its outcome: Ok, or why the file could
  // not be made (a making not yet taken up by a worker is done here, on the caller's thread).
  // Ok at once for a job given its stream.
  Outcome made();
  // Whether the making's outcome is known, so that made() does not wait.
  bool made_known();
  // Writes nothing more; the pieces still waiting only give their windows back. A file not made
  // yet is not made.
  void abandon();
  // Whether the channel file ends its lines with CRLF.
  bool crlf() const { return plan_.crlf; }
  // The job's stream as the unit that adopts the channel file holds it: a stream through the job,
  // which it keeps, so that the job's own stream lives as long as either writes into it. The
  // unit closes it only once the job is done (the close step and the fill's end wait for that).
  static std::unique_ptr<WriteStream> unit_stream(std::shared_ptr<ChannelJob> job);
  // Ends the job's stream, once the job is done: how its last write-out and close went. A job
  // filled in full closes its stream itself, on the worker, and this tells that close's outcome.
  [[nodiscard]] Outcome close_stream();

 private:
  void drain();
  // The first making, where no one has begun it.
  void make_first();
  void try_making(bool again);
  void first_making();
  void making_again();
  void write_piece(const Piece& p);
  void lines(const char* base, std::size_t begin, std::size_t plain, std::size_t end);
  void literal(const char* s, std::size_t n);
  void flush();

  WorkerPool& pool_;
  WindowPool& windows_;
  FillPlan plan_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Piece> queue_;
  bool running_ = false, finished_ = false, complete_ = false, abandoned_ = false;
  bool held_ = false;      // pieces wait for hand_out
  bool closed_ = false;    // the worker closed the stream (closing_ its outcome); read after complete_
  Outcome err_, closing_;  // written by the worker, read after complete_
  // The making of the file: not begun, the first under way, failed and to be tried again at its
  // turn, tried again, or done with made_ its outcome (guarded by mu_; plan_.out is set by the
  // one making before Done).
  enum class Making { NotBegun, First, Again, TryingAgain, Done };
  Making making_ = Making::NotBegun;
  Outcome made_;
  JobTurns* turns_ = nullptr;
  std::uint64_t turn_ = 0;
  std::vector<char> out_;  // changed lines and short runs, gathered for one write
};

}  // namespace tessaron
