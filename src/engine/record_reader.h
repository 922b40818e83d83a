// Reading a record file line by line through large windows of it, so that the lines a channel
// file takes can be handed to its job as pieces of those windows instead of being copied out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/channel_fill.h"
#include "platform/disk.h"
#include "platform/io_status.h"

namespace tessaron {

class RecordReader {
 public:
  RecordReader(ReadStream& in, WindowPool& windows);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Reads the next line as the file layer does: line holds its first 80 characters at most,
  // without the line end (LF, or CRLF), and stays valid until the next call; a last line without
  // a line end is still a line. Returns Ok, Eof at the end, or the failure when the file could
  // not be read. A file that cannot be read reads no further.
  IoStatus next(std::string_view& line);
  // Reads data lines, iline the number of the next one, up to and including the first that
  // begins with "/&" (ended set, line holding it and iline its number) or line `last`, as next
  // would one by one; what next would return other than a line ends it early, with iline the
  // number of the line that could not be read. For the long runs of lines that no one looks at.
  IoStatus next_to_end(int& iline, int last, std::string_view& line, bool& ended);
  // Whether the line read last ended in CRLF.
  bool last_crlf() const { return last_crlf_; }
  // The bytes of the stream that the lines read so far take, their line ends included: where
  // the next line begins. Only for a reader that does not read ahead.
  std::uint64_t taken() const { return read_ - (cur_ ? cur_->len - pos_ : 0); }
  // From the next full window on, the file is read on a worker of pool, a few windows ahead of
  // the lines being taken. The worker is the reader's until it is done: the pool needs another
  // beside it for the channel files.
  void read_ahead_on(WorkerPool& pool) { ahead_pool_ = &pool; }
  // The lines read from now on go to job (none when null), what was gathered for the job before
  // handed in first.
  void copy_into(ChannelJob* job);
  // Called each time before more of the file is read into a new window: the split's moment to
  // catch up with the jobs. May throw; the reader stays whole.
  std::function<void()> between;

 private:
  void more();
  void start_ahead();
  void read_ahead(Window* prev);
  IoStatus long_line(std::string_view& line);
  std::size_t skip_whole_lines(int& iline, int last, bool& limited);
  void hand_in();
  ReadStream& in_;
  WindowPool& windows_;
  WorkerPool* ahead_pool_ = nullptr;
  // The windows read ahead, handed from the worker to the reader.
  struct Ahead {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Window*> ready;  // room for all made with the reader: the worker claims no memory
    bool running = false, stop = false, ended = false, eof = false;
    Outcome err;
  } ahead_;

  Window* cur_ = nullptr;
  std::size_t pos_ = 0;  // where the next line begins in cur_
  bool eof_ = false, last_crlf_ = false;
  std::uint64_t read_ = 0;  // bytes read from the stream on this thread
  Outcome err_;
  ChannelJob* job_ = nullptr;
  bool job_crlf_ = false;                        // job_'s channel file ends its lines with CRLF
  std::size_t piece_begin_ = 0, piece_end_ = 0;  // gathered for job_ in cur_
  // The lines gathered in [piece_begin_, plain_end_) are all ones job_'s channel file takes
  // unchanged.
  std::size_t plain_end_ = 0;
  std::string long_;  // the first characters of a line longer than a window
};

}  // namespace tessaron
