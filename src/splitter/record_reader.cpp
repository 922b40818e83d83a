#include "splitter/record_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/file_layer.h"

namespace tessaron {

RecordReader::~RecordReader() {
  if (cur_) windows_.release(cur_);
}

void RecordReader::hand_in() {
  if (job_ && piece_end_ > piece_begin_) {
    windows_.share(cur_);
    Piece p;
    p.window = cur_;
    p.begin = piece_begin_;
    p.end = piece_end_;
    job_->add(std::move(p));
  }
  piece_begin_ = piece_end_ = pos_;
}

void RecordReader::copy_into(ChannelJob* job) {
  hand_in();
  job_ = job;
}

int RecordReader::next(std::string_view& line) {
  for (;;) {
    if (cur_) {
      const char* b = cur_->bytes.data();
      if (const auto* nl = static_cast<const char*>(std::memchr(b + pos_, '\n', cur_->len - pos_))) {
        const auto k = static_cast<std::size_t>(nl - b);
        const std::size_t n = k - pos_;
        last_crlf_ = n > 0 && b[k - 1] == '\r';
        line = std::string_view(b + pos_, std::min(n - (last_crlf_ ? 1 : 0), kLineLen));
        pos_ = k + 1;
        if (!job_) piece_begin_ = pos_;
        piece_end_ = pos_;
        return 0;
      }
    }
    if (err_ != 0) return err_;
    if (eof_) {
      if (!cur_ || pos_ == cur_->len) return kIoEof;
      // A last line without a line end; a CR at its end is not part of it.
      const char* b = cur_->bytes.data();
      const std::size_t n = cur_->len - pos_;
      const bool cr = b[cur_->len - 1] == '\r';
      last_crlf_ = false;
      line = std::string_view(b + pos_, std::min(n - (cr ? 1 : 0), kLineLen));
      pos_ = cur_->len;
      if (!job_) piece_begin_ = pos_;
      piece_end_ = pos_;
      return 0;
    }
    if (cur_ && cur_->len == windows_.size() && pos_ == 0) return long_line(line);
    more();
  }
}

// Reads more of the file: into the rest of the window, or into a new one that begins with the
// line the old one holds only the start of.
void RecordReader::more() {
  if (!cur_) {
    cur_ = windows_.take();
    pos_ = piece_begin_ = piece_end_ = 0;
  } else if (cur_->len == windows_.size()) {
    hand_in();
    if (between) between();
    Window* w = windows_.take();
    const std::size_t rest = cur_->len - pos_;
    std::memcpy(w->bytes.data(), cur_->bytes.data() + pos_, rest);
    w->len = rest;
    w->at = cur_->at + pos_;
    windows_.release(cur_);
    cur_ = w;
    pos_ = piece_begin_ = piece_end_ = 0;
  }
  const long long got = in_.read(cur_->bytes.data() + cur_->len, windows_.size() - cur_->len);
  if (got > 0) {
    cur_->len += static_cast<std::size_t>(got);
  } else if (got == 0) {
    eof_ = true;
  } else {
    err_ = static_cast<int>(-got);
  }
}

// A line longer than a window: only its first characters are kept, and the rest of it is read
// through the window (which no piece shares, as no line of it is complete) up to its end.
int RecordReader::long_line(std::string_view& line) {
  long_.assign(cur_->bytes.data(), kLineLen);
  char last = cur_->bytes[cur_->len - 1];
  std::uint64_t at = cur_->at + cur_->len;
  char* b = cur_->bytes.data();
  for (;;) {
    const long long got = in_.read(b, windows_.size());
    if (got < 0) {
      err_ = static_cast<int>(-got);
      cur_->len = pos_ = 0;
      return err_;
    }
    cur_->at = at;
    if (got == 0) {
      eof_ = true;
      cur_->len = pos_ = 0;
      last_crlf_ = false;
      break;
    }
    const auto n = static_cast<std::size_t>(got);
    if (const auto* nl = static_cast<const char*>(std::memchr(b, '\n', n))) {
      const auto k = static_cast<std::size_t>(nl - b);
      last_crlf_ = (k > 0 ? b[k - 1] : last) == '\r';
      cur_->len = n;
      pos_ = k + 1;
      break;
    }
    last = b[n - 1];
    at += n;
  }
  piece_begin_ = piece_end_ = pos_;
  if (job_) {
    Piece p;
    p.text = long_;
    p.line = true;
    job_->add(std::move(p));
  }
  line = long_;
  return 0;
}

}  // namespace tessaron
