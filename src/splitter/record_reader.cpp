#include "splitter/record_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/file_layer.h"

namespace tessaron {

namespace {

// The count of LF bytes in [s, e): sixteen bytes at a time where the processor has SSE2 (every
// x86-64 one), else eight.
std::size_t count_lf(const char* s, const char* e) {
  std::size_t n = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  while (e - s >= 16) {
    // Up to 255 rounds of sixteen bytes counted in byte-wide counters, then summed.
    __m128i counts = _mm_setzero_si128();
    for (int k = 0; k < 255 && e - s >= 16; ++k, s += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    n += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLf = kOnes * '\n', kLow7 = kOnes * 0x7f;
  for (; e - s >= 8; s += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, s, 8);
    const std::uint64_t x = w ^ kLf;  // a zero byte where there was an LF
    // The high bit of each byte set when the byte is not zero; then one in each byte's low bit
    // for a byte that is not zero, summed into the top byte.
    const std::uint64_t nonzero = (((x & kLow7) + kLow7) | x) & ~kLow7;
    n += 8 - static_cast<std::size_t>(((nonzero >> 7) * kOnes) >> 56);
  }
  for (; s < e; ++s) n += *s == '\n' ? 1 : 0;
  return n;
}

// Where in b[p, q) (whole lines, p at a line start) the first line that begins with "/&"
// begins; q when none does.
std::size_t end_line_in(const char* b, std::size_t p, std::size_t q) {
  if (b[p] == '/' && b[p + 1] == '&') return p;
  for (std::size_t s = p;;) {
    const auto* c = static_cast<const char*>(std::memchr(b + s + 1, '/', q - s - 1));
    if (!c) return q;
    s = static_cast<std::size_t>(c - b);
    // A slash that begins a line is never the window's last byte, which is an LF.
    if (b[s - 1] == '\n' && b[s + 1] == '&') return s;
  }
}

}  // namespace

RecordReader::~RecordReader() {
  if (next_) windows_.release(take_ahead());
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
        line = std::string_view(b + pos_, std::min(n - (last_crlf_ ? 1 : 0), kRecordLineLen));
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
      line = std::string_view(b + pos_, std::min(n - (cr ? 1 : 0), kRecordLineLen));
      pos_ = cur_->len;
      if (!job_) piece_begin_ = pos_;
      piece_end_ = pos_;
      return 0;
    }
    if (cur_ && cur_->len == windows_.size() && pos_ == 0) return long_line(line);
    more();
  }
}

// Takes the whole lines in the window up to the first that begins with "/&", as long as none
// of them is past line `last`; returns how many were taken.
std::size_t RecordReader::skip_whole_lines(int& iline, int last) {
  if (!cur_ || pos_ >= cur_->len) return 0;
  const char* b = cur_->bytes.data();
  const auto* lf = static_cast<const char*>(::memrchr(b + pos_, '\n', cur_->len - pos_));
  if (!lf) return 0;
  const auto q = static_cast<std::size_t>(lf - b) + 1;
  const std::size_t end = end_line_in(b, pos_, q);
  const std::size_t n = count_lf(b + pos_, b + end);
  if (n == 0 || static_cast<long long>(iline) + static_cast<long long>(n) - 1 > last) return 0;
  iline += static_cast<int>(n);
  pos_ = end;
  if (!job_) piece_begin_ = pos_;
  piece_end_ = pos_;
  return n;
}

int RecordReader::next_to_end(int& iline, int last, std::string_view& line, bool& ended) {
  ended = false;
  while (iline <= last) {
    // Most lines are taken a window at a time; the rest one by one, where a line crosses the
    // window's end, is longer than a window, is the end line, or the limit is near.
    if (skip_whole_lines(iline, last) > 0) continue;
    const int st = next(line);
    if (st != 0) return st;
    if (line.starts_with("/&")) {
      ended = true;
      return 0;
    }
    ++iline;
  }
  return 0;
}

// Reads more of the file: into the rest of the window, or into a new one that begins with the
// line the old one holds only the start of. Once a window is full, the next one is read ahead.
void RecordReader::more() {
  if (!cur_) {
    cur_ = windows_.take();
    pos_ = piece_begin_ = piece_end_ = 0;
  } else if (cur_->len == windows_.size()) {
    hand_in();
    if (between) between();
    Window* w = next_ ? take_ahead() : nullptr;
    if (!w) {
      w = windows_.take();
      const std::size_t rest = cur_->len - pos_;
      std::memcpy(w->bytes.data(), cur_->bytes.data() + pos_, rest);
      w->len = rest;
      w->at = cur_->at + pos_;
    }
    windows_.release(cur_);
    cur_ = w;
    pos_ = piece_begin_ = piece_end_ = 0;
    if (eof_ || err_ != 0 || cur_->len == windows_.size()) {
      read_ahead();
      return;
    }
  }
  const long long got = in_.read(cur_->bytes.data() + cur_->len, windows_.size() - cur_->len);
  if (got > 0) {
    cur_->len += static_cast<std::size_t>(got);
  } else if (got == 0) {
    eof_ = true;
  } else {
    err_ = static_cast<int>(-got);
  }
  read_ahead();
}

// With the window full, the next one is read on a worker while this one's lines are taken: it
// begins with the line this one holds only the start of. A window without a line end in it
// holds part of a line longer than a window, which is read on here.
void RecordReader::read_ahead() {
  if (!pool_ || next_ || eof_ || err_ != 0 || cur_->len != windows_.size()) return;
  const char* b = cur_->bytes.data();
  const auto* lf = static_cast<const char*>(::memrchr(b + pos_, '\n', cur_->len - pos_));
  if (!lf) return;
  const auto tail = static_cast<std::size_t>(lf - b) + 1;
  Window* w = windows_.take();
  std::memcpy(w->bytes.data(), b + tail, cur_->len - tail);
  w->len = cur_->len - tail;
  w->at = cur_->at + tail;
  next_ = w;
  ahead_.done = false;
  ahead_.eof = false;
  ahead_.err = 0;
  pool_->post([this, w] {
    bool eof = false;
    int err = 0;
    while (w->len < windows_.size()) {
      const long long got = in_.read(w->bytes.data() + w->len, windows_.size() - w->len);
      if (got <= 0) {
        eof = got == 0;
        err = got < 0 ? static_cast<int>(-got) : 0;
        break;
      }
      w->len += static_cast<std::size_t>(got);
    }
    const std::lock_guard<std::mutex> lock(ahead_.mu);
    ahead_.eof = eof;
    ahead_.err = err;
    ahead_.done = true;
    ahead_.cv.notify_all();
  });
}

// The window read ahead, once it is read; what ended the reading holds from then on.
Window* RecordReader::take_ahead() {
  std::unique_lock<std::mutex> lock(ahead_.mu);
  ahead_.cv.wait(lock, [this] { return ahead_.done; });
  Window* w = next_;
  next_ = nullptr;
  eof_ = ahead_.eof;
  err_ = ahead_.err;
  return w;
}

// A line longer than a window: only its first characters are kept, and the rest of it is read
// through the window (which no piece shares, as no line of it is complete) up to its end.
int RecordReader::long_line(std::string_view& line) {
  long_.assign(cur_->bytes.data(), kRecordLineLen);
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
