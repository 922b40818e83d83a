// The filling of a split's channel files: the record file read once in windows, the worker pool
// that writes each channel file from them, the files made ahead of their turn, and the room
// check that writes them one at a time on a nearly full disk. The split sees one channel file's
// fill as a handle: made with its header, fed the lines the reader takes, finished, waited for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/channel_fill.h"
#include "engine/record_reader.h"
#include "platform/disk.h"
#include "platform/io_status.h"
#include "platform/system/worker_pool.h"

namespace tessaron {

class FileLayer;

// What the fill waits on to keep the channel files ahead of their turn few: the steps still to
// come, done in block order, whose close steps finish with the files it made. The split's steps
// (split_steps.h) are it; the fill knows nothing else of them. The steps reach the run, so each
// catching up may end the run: a stop (or an interrupt) is thrown through the fill's caller, and
// the fill's destructor then stops its jobs and removes the files made ahead.
class FillPace {
 public:
  virtual ~FillPace() = default;
  // Does the steps that can be done without waiting. May end the run.
  virtual void catch_up_ready() = 0;
  // Does steps until at most n of the channel files made are still to be closed. May end the run.
  virtual void catch_up_to(int n) = 0;
  // The channel files made whose close step is still to come.
  virtual int open_files() const = 0;
  // A channel file was made; its close step will count it off.
  virtual void opened() = 0;
  // A channel file made was given up before its open step: no close step will count it off.
  virtual void withdrawn() = 0;
};

// One channel file being filled. Its name was found free by the fill, and the file is made new
// by its job before the job's first write (on the worker that fills it), or at once by the fill
// for a block read side by side; the job owns its stream, which the unit of the file's open step adopts through the
// job.
class ChannelFile {
 public:
  // Waits for the making of the file and returns its outcome: Ok, or why it could not be made,
  // ahead or at its turn. The first call notes the outcome with the file layer, on the run's
  // thread: the open step's, before anything of the file is counted as opened.
  IoStatus made();
  // Whether the making's outcome is known, so that made() does not wait.
  bool made_known() { return job_->made_known(); }
  // Whether every line handed in is written (after the fill finished it).
  bool done() { return job_->done(); }
  // Waits until done; the status of the writes, Ok or the first failure.
  IoStatus wait() { return job_->wait(); }
  // The file's stream (the job's, through it), for the unit that adopts it at the open step;
  // null once handed over.
  std::unique_ptr<WriteStream> hand_over() {
    if (handed_over_) return nullptr;
    handed_over_ = true;
    return ChannelJob::unit_stream(job_);
  }
  // The job that writes the file, for a reader that hands it the block's lines itself.
  ChannelJob* job() const { return job_.get(); }

 private:
  friend class SplitFill;
  std::shared_ptr<ChannelJob> job_;  // owns the file's stream
  bool handed_over_ = false;
  std::string chan_;            // the name it was made under, looked up only should it have to be removed
  FileLayer* files_ = nullptr;  // told the making's outcome
  bool noted_ = false;          // the making's outcome is noted (a file made at once is so from the start)
};

class SplitFill {
 public:
  // Reads in from the start on windows of window_size; pool null: no workers, every write done
  // at once on the run's thread. The steps still to come (pace) are caught up with between
  // windows and before a file is made, so that no more than a few files are in flight. Without
  // read_ahead no worker reads the record file ahead (only for measuring what that gains).
  SplitFill(ReadStream& in, FileLayer& files, Disk& disk, WorkerPool* pool, std::size_t window_size, FillPace& pace,
            bool read_ahead = true);
  // No fill is left writing, and the files never handed over are removed: their turn never came.
  ~SplitFill();
  SplitFill(const SplitFill&) = delete;
  SplitFill& operator=(const SplitFill&) = delete;

  // The reader the blocks are scanned with.
  RecordReader& reader() { return reader_; }
  // Starts the fill of the channel file chan, made new, with the header lines (ten, each
  // written with the line end crlf asks for); the lines the reader takes next go into it until
  // finish. Here, on the run's thread, the name is looked up: null with made its status and
  // taken set when something of the name that the lookup sees (in any letter case, a file of
  // this fill's own included, made or still to be) stands in the way. The making itself is the
  // job's, on the worker that fills the file, and tells whether the name as written is taken,
  // so it is not asked for first; a making that fails there is tried again at its turn, once
  // the files before it are closed, and its failure then is told at the file's open step
  // (ChannelFile::made). A name that cannot be looked up is looked up again at its turn; null,
  // with made its status, when it cannot be then either.
  std::shared_ptr<ChannelFile> open(const std::string& chan, bool crlf, const std::string* header, bool& taken,
                                    IoStatus& made);
  // The lines read from here on go to no file; the open file is complete once they are written.
  void finish(const std::shared_ptr<ChannelFile>& file);
  // Hands the files made since the last hand-out to a worker, in one hand-off. Before anything
  // waits for one of them, and once the plan is done.
  void hand_out();

  // As open, for a block that a worker reads itself in windows of its own: the job writes each
  // piece on the thread that hands it in, so the lines go from that worker's windows to the
  // file (and no piece is left holding one of them), and the fill's reader is not involved.
  std::shared_ptr<ChannelFile> open_beside(const std::string& chan, bool crlf, const std::string* header, bool& taken,
                                           IoStatus& made, WindowPool& windows);
  // Gives up a file made whose open step will not come: nothing more is written into it (no
  // one may still hand its job pieces), and it is removed.
  void withdraw(const std::shared_ptr<ChannelFile>& file);
  // Whether the disk, read now, has room for `bytes` more and still keeps the room below which
  // files are written one at a time: a split that cannot write that much may write side by side.
  bool room_for(std::uint64_t bytes);
  // The channel files that may be in flight at once.
  int ahead() const { return ahead_; }

 private:
  void pace_making();
  std::unique_ptr<WriteStream> make(const std::string& chan, bool& taken, IoStatus& made);
  void give_up(ChannelFile& file);
  bool tight();
  void between_windows();

  FileLayer& files_;
  Disk& disk_;
  // The channel files in flight at most, the one being made included: within the descriptors
  // the process may still open when the split begins.
  const int ahead_;
  // The room check's last reading of the disk's room, and the windows the reader has moved on
  // from since (tight() says what may be written since).
  bool room_read_ = false;
  std::uint64_t room_ = 0;
  std::uint64_t windows_since_ = 0;
  FillPace& pace_;
  WorkerPool no_workers_{0};  // every job done at once on the run's thread
  WorkerPool& pool_;
  WindowPool windows_;
  JobTurns turns_;  // the jobs in block order, for a making tried again at its turn
  RecordReader reader_;
  std::vector<std::shared_ptr<ChannelFile>> files_made_;
  // The jobs made since the last hand-out, and how many make one: an eighth of the files that may
  // be ahead (two of sixteen). A worker fills the jobs of one hand-out one after the other, each
  // making its file first, so hand-outs of few let the makings and writes of the files ahead go
  // on side by side on several workers, while the files of short blocks still cost one hand-off
  // for two.
  std::vector<std::shared_ptr<ChannelJob>> held_;
  const std::size_t batch_;
  bool held_crossed_ = false;  // a window's end came since the last hand-out
  bool copying_ = false;       // the block being read goes to a file
};

}  // namespace tessaron
