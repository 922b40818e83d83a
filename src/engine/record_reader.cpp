#include "engine/record_reader.h"

#include <string.h>
#include <algorithm>
#include <cstring>

#include "engine/line_scan.h"
#include "platform/dos/file_layer.h"

namespace tessaron {

// Windows read ahead at most: enough that the reader never waits for a worker to come free.
constexpr std::size_t kAheadWindows = 3;
// The read-ahead, waiting for room, is woken only once no more than this many windows are ready,
// and then reads the rest in one go: each wake costs the run's thread a call into the kernel,
// and one window in hand covers the time the worker takes to read the next.
constexpr std::size_t kAheadRefill = 1;

RecordReader::RecordReader(ReadStream& in, WindowPool& windows) : in_(in), windows_(windows) {
  ahead_.ready.reserve(kAheadWindows);
}

RecordReader::~RecordReader() {
  std::unique_lock<std::mutex> lock(ahead_.mu);
  ahead_.stop = true;
  ahead_.cv.notify_all();
  for (Window* w : ahead_.ready) windows_.release(w);
  ahead_.ready.clear();
  if (cur_) windows_.release(cur_);
  // The worker may wait for a window; the ones given back here let it see the stop.
  ahead_.cv.wait(lock, [this] { return !ahead_.running; });
}

void RecordReader::hand_in() {
  if (job_ && piece_end_ > piece_begin_) {
    windows_.share(cur_);
    Piece p;
    p.window = cur_;
    p.begin = piece_begin_;
    p.end = piece_end_;
    p.plain = plain_end_;
    job_->add(std::move(p));
  }
  piece_begin_ = piece_end_ = plain_end_ = pos_;
}

void RecordReader::copy_into(ChannelJob* job) {
  hand_in();
  job_ = job;
  job_crlf_ = job && job->crlf();
}

IoStatus RecordReader::next(std::string_view& line) {
  for (;;) {
    if (cur_) {
      const char* b = cur_->bytes.data();
      if (const auto* nl = static_cast<const char*>(std::memchr(b + pos_, '\n', cur_->len - pos_))) {
        const auto k = static_cast<std::size_t>(nl - b);
        const std::size_t n = k - pos_;
        last_crlf_ = n > 0 && b[k - 1] == '\r';
        line = std::string_view(b + pos_, std::min(n - (last_crlf_ ? 1 : 0), kRecordLineLen));
        if (job_ && plain_end_ == pos_ && taken_unchanged(b + pos_, n, job_crlf_)) plain_end_ = k + 1;
        pos_ = k + 1;
        if (!job_) piece_begin_ = plain_end_ = pos_;
        piece_end_ = pos_;
        return IoStatus::Ok;
      }
    }
    if (!err_.ok()) return err_;
    if (eof_) {
      if (!cur_ || pos_ == cur_->len) return IoStatus::Eof;
      // A last line without a line end; a CR at its end is not part of it.
      const char* b = cur_->bytes.data();
      const std::size_t n = cur_->len - pos_;
      const bool cr = b[cur_->len - 1] == '\r';
      last_crlf_ = false;
      line = std::string_view(b + pos_, std::min(n - (cr ? 1 : 0), kRecordLineLen));
      pos_ = cur_->len;
      if (!job_) piece_begin_ = plain_end_ = pos_;
      piece_end_ = pos_;
      return IoStatus::Ok;
    }
    if (cur_ && cur_->len == windows_.size() && pos_ == 0) return long_line(line);
    more();
  }
}

// Takes the whole lines in the window up to the first that begins with "/&", as long as none
// of them is past line `last`; returns how many were taken. Sets limited when some would be.
std::size_t RecordReader::skip_whole_lines(int& iline, int last, bool& limited) {
  if (!cur_ || pos_ >= cur_->len) return 0;
  const char* b = cur_->bytes.data();
  const auto* lf = static_cast<const char*>(::memrchr(b + pos_, '\n', cur_->len - pos_));
  if (!lf) return 0;
  const auto q = static_cast<std::size_t>(lf - b) + 1;
  // While every line gathered for the job so far is one its channel file takes unchanged, the
  // scan also finds how far that goes on, so that the job need not look at those lines again.
  const bool check = job_ && plain_end_ == pos_;
  const LineScan scan = scan_lines(b, pos_, q, job_crlf_, check);
  const std::size_t n = scan.lines, end = scan.end;
  if (n == 0) return 0;
  if (static_cast<long long>(iline) + static_cast<long long>(n) - 1 > last) {
    limited = true;
    return 0;
  }
  iline += static_cast<int>(n);
  if (check) plain_end_ = scan.plain;
  pos_ = end;
  if (!job_) piece_begin_ = plain_end_ = pos_;
  piece_end_ = pos_;
  return n;
}

IoStatus RecordReader::next_to_end(int& iline, int last, std::string_view& line, bool& ended) {
  ended = false;
  // Once the limit falls within the lines a window holds, the lines up to it are taken one by
  // one: fewer than a window's, where scanning the rest of the window again for each would cost
  // the square of them.
  bool limited = false;
  while (iline <= last) {
    // Most lines are taken a window at a time; the rest one by one, where a line crosses the
    // window's end, is longer than a window, is the end line, or the limit is near.
    if (!limited && skip_whole_lines(iline, last, limited) > 0) continue;
    const IoStatus st = next(line);
    if (st != IoStatus::Ok) return st;
    if (line.starts_with("/&")) {
      ended = true;
      return IoStatus::Ok;
    }
    ++iline;
  }
  return IoStatus::Ok;
}

// Reads more of the file: into the rest of the window, or into a new one that begins with the
// line the old one holds only the start of.
void RecordReader::more() {
  if (!cur_) {
    cur_ = windows_.take();
    pos_ = piece_begin_ = piece_end_ = plain_end_ = 0;
  } else if (cur_->len == windows_.size()) {
    hand_in();
    if (between) between();  // the split's steps run from here, and may end the run
    std::unique_lock<std::mutex> lock(ahead_.mu);
    if (ahead_.running || !ahead_.ready.empty()) {
      // The next window, read ahead, begins with the line this one holds only the start of.
      ahead_.cv.wait(lock, [this] { return !ahead_.ready.empty() || !ahead_.running; });
      if (!ahead_.ready.empty()) {
        windows_.release(cur_);
        cur_ = ahead_.ready.front();
        ahead_.ready.erase(ahead_.ready.begin());
        pos_ = piece_begin_ = piece_end_ = plain_end_ = 0;
        if (ahead_.ready.empty() && ahead_.ended) {
          eof_ = ahead_.eof;
          err_ = ahead_.err;
        }
        if (ahead_.ready.size() <= kAheadRefill) ahead_.cv.notify_all();
        return;
      }
    }
    lock.unlock();
    Window* w = windows_.take();
    const std::size_t rest = cur_->len - pos_;
    std::memcpy(w->bytes.data(), cur_->bytes.data() + pos_, rest);
    w->len = rest;
    windows_.release(cur_);
    cur_ = w;
    pos_ = piece_begin_ = piece_end_ = plain_end_ = 0;
  }
  std::size_t got = 0;
  const Outcome st = in_.read(cur_->bytes.data() + cur_->len, windows_.size() - cur_->len, got);
  if (!st.ok()) {
    err_ = st;
  } else if (got > 0) {
    cur_->len += got;
    read_ += got;
  } else {
    eof_ = true;
  }
  start_ahead();
}

// Once a window is full and holds a line end, the rest of the file is read ahead (once a split).
void RecordReader::start_ahead() {
  if (!ahead_pool_ || eof_ || !err_.ok() || cur_->len != windows_.size()) return;
  if (!std::memchr(cur_->bytes.data() + pos_, '\n', cur_->len - pos_)) return;
  WorkerPool* pool = ahead_pool_;
  ahead_pool_ = nullptr;
  windows_.share(cur_);
  ahead_.running = true;
  pool->post([this, prev = cur_] { read_ahead(prev); });
}

// The worker's loop: each window begins with the line the one before holds only the start of,
// and is read full. It ends at the end of the file, at a read failure, at a window that holds
// no line end (part of a line longer than a window, which the reader then reads on itself), or
// when the reader stops it.
void RecordReader::read_ahead(Window* prev) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(ahead_.mu);
      ahead_.cv.wait(lock, [this] { return ahead_.stop || ahead_.ready.size() < kAheadWindows; });
      if (ahead_.stop) break;
    }
    Window* w = windows_.take();
    const char* b = prev->bytes.data();
    const auto* lf = static_cast<const char*>(::memrchr(b, '\n', prev->len));
    const std::size_t tail = lf ? static_cast<std::size_t>(lf - b) + 1 : 0;
    std::memcpy(w->bytes.data(), b + tail, prev->len - tail);
    w->len = prev->len - tail;
    windows_.release(prev);
    prev = w;
    bool eof = false;
    Outcome err;
    while (w->len < windows_.size()) {
      std::size_t got = 0;
      err = in_.read(w->bytes.data() + w->len, windows_.size() - w->len, got);
      if (!err.ok() || got == 0) {
        eof = err.ok();
        break;
      }
      w->len += got;
    }
    const bool last = eof || !err.ok() || !std::memchr(w->bytes.data(), '\n', w->len);
    windows_.share(w);
    const std::lock_guard<std::mutex> lock(ahead_.mu);
    if (ahead_.stop) {
      windows_.release(w);
      break;
    }
    ahead_.ready.push_back(w);
    ahead_.eof = eof;
    ahead_.err = err;
    ahead_.ended = last;
    ahead_.cv.notify_all();
    if (last) break;
  }
  windows_.release(prev);
  const std::lock_guard<std::mutex> lock(ahead_.mu);
  ahead_.running = false;
  ahead_.cv.notify_all();
}

// A line longer than a window: only its first characters are kept, and the rest of it is read
// through the window (which no piece shares, as no line of it is complete) up to its end.
IoStatus RecordReader::long_line(std::string_view& line) {
  long_.assign(cur_->bytes.data(), kRecordLineLen);
  char last = cur_->bytes.data()[cur_->len - 1];
  char* b = cur_->bytes.data();
  for (;;) {
    std::size_t got = 0;
    if (const Outcome st = in_.read(b, windows_.size(), got); !st.ok()) {
      err_ = st;
      cur_->len = pos_ = 0;
      return err_;
    }
    read_ += got;
    if (got == 0) {
      eof_ = true;
      cur_->len = pos_ = 0;
      last_crlf_ = false;
      break;
    }
    const std::size_t n = got;
    if (const auto* nl = static_cast<const char*>(std::memchr(b, '\n', n))) {
      const auto k = static_cast<std::size_t>(nl - b);
      last_crlf_ = (k > 0 ? b[k - 1] : last) == '\r';
      cur_->len = n;
      pos_ = k + 1;
      break;
    }
    last = b[n - 1];
  }
  piece_begin_ = piece_end_ = plain_end_ = pos_;
  if (job_) {
    Piece p;
    p.text = long_;
    p.line = true;
    job_->add(std::move(p));
  }
  line = long_;
  return IoStatus::Ok;
}

}  // namespace tessaron
