#include "splitter/channel_fill.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "splitter/line_scan.h"

namespace tessaron {

namespace {

// Changed lines and short runs are gathered up to this much before they are written.
constexpr std::size_t kGather = 16 << 10;
// Pieces go to their own places for this many bytes of a channel file before the plan is asked
// again whether they must go in order. Far less than the room below which they must: the
// windows in flight hold a few megabytes at most.
constexpr std::uint64_t kAskEvery = 8 << 20;

// Calls put(s, n) with the runs of bytes that the lines base[begin, end) become in the channel
// file, in order. A line is taken unchanged (taken_unchanged) when it has at most 80 characters,
// no trailing blank and the line end the channel file uses; any other line is written as its
// first 80 characters without trailing blanks, and the channel file's line end. A last line
// without a line end gets one. The lines before plain are known to be taken unchanged and are
// not looked at again.
template <class Put>
void channel_lines(const char* base, std::size_t begin, std::size_t plain, std::size_t end, bool crlf, Put&& put) {
  const char* s = base + plain;  // where the next line begins
  const char* const e = base + end;
  const char* run = base + begin;  // the unchanged lines since the last changed one
  const std::string_view eol = crlf ? "\r\n" : "\n";
  // One line, from s up to its line end le (e for a last line without one).
  const auto line = [&](const char* le, bool has_lf) {
    const auto n = static_cast<std::size_t>(le - s);
    const char* next = has_lf ? le + 1 : e;
    if (!has_lf || !taken_unchanged(s, n, crlf)) {
      const bool cr = n > 0 && le[-1] == '\r';
      std::size_t sig = std::min(n - (cr ? 1 : 0), kRecordLineLen);
      while (sig > 0 && s[sig - 1] == ' ') --sig;
      put(run, static_cast<std::size_t>(s - run));
      put(s, sig);
      put(eol.data(), eol.size());
      run = next;
    }
    s = next;
  };
  // The line ends are found sixteen bytes at a time where the processor has SSE2.
  const char* p = s;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  for (; e - p >= 16; p += 16) {
    auto m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf)));
    for (; m != 0; m &= m - 1) line(p + __builtin_ctz(m), true);
  }
#endif
  for (; p < e; ++p)
    if (*p == '\n') line(p, true);
  if (s < e) line(e, false);
  put(run, static_cast<std::size_t>(e - run));
}

// Calls put(s, n) with the runs of bytes that a piece becomes in the channel file, in order.
template <class Put>
void piece_bytes(const Piece& p, bool crlf, Put&& put) {
  if (p.window) {
    channel_lines(p.window->bytes.data(), p.begin, std::clamp(p.plain, p.begin, p.end), p.end, crlf, put);
  } else if (p.line) {
    const std::string_view eol = crlf ? "\r\n" : "\n";
    std::size_t sig = std::min(p.text.size(), kRecordLineLen);
    while (sig > 0 && p.text[sig - 1] == ' ') --sig;
    put(p.text.data(), sig);
    put(eol.data(), eol.size());
  } else {
    put(p.text.data(), p.text.size());
  }
}

// The bytes a piece becomes in the channel file. Lines known to be taken unchanged are not
// looked at: for a window of them the count costs nothing.
std::uint64_t piece_size(const Piece& p, bool crlf) {
  std::uint64_t n = 0;
  piece_bytes(p, crlf, [&n](const char*, std::size_t k) { n += k; });
  return n;
}

}  // namespace

class PieceWriter {
 public:
  // From byte `at` of out on; gathers into room for `most` bytes at most (no more than a piece
  // takes), made only when a short run comes.
  PieceWriter(WriteStream& out, bool positional, std::uint64_t at, std::size_t most)
      : out_(out), positional_(positional), at_(at), most_(std::min(most, kGather)) {}
  void write(const Piece& p, bool crlf) {
    piece_bytes(p, crlf, [this](const char* s, std::size_t n) { literal(s, n); });
  }
  // Where the next byte goes.
  std::uint64_t at() const { return at_ + out_buf_.size(); }
  // Goes on at another place, what is gathered written first.
  void move_to(std::uint64_t at) {
    flush();
    at_ = at;
  }
  // Writes what is gathered.
  void flush() {
    if (!out_buf_.empty()) put(out_buf_.data(), out_buf_.size());
    out_buf_.clear();
  }
  int err = 0;               // the first failure; nothing is written after it
  std::uint64_t fail_at = 0;  // where the write that failed began

 private:
  void literal(const char* s, std::size_t n) {
    if (n == 0 || err != 0) return;
    if (out_buf_.size() + n > most_) flush();
    if (n >= most_) {
      put(s, n);
      return;
    }
    if (out_buf_.capacity() < most_) out_buf_.reserve(most_);
    out_buf_.insert(out_buf_.end(), s, s + n);
  }
  void put(const char* s, std::size_t n) {
    if (err != 0) return;
    err = positional_ ? out_.write_at(s, n, at_) : out_.write(s, n);
    if (err != 0) fail_at = at_;
    at_ += n;
  }
  WriteStream& out_;
  const bool positional_;
  std::uint64_t at_;  // where the bytes gathered go
  const std::size_t most_;
  std::vector<char> out_buf_;  // changed lines and short runs, gathered for one write
};

WindowPool::WindowPool(std::size_t count, std::size_t size) : size_(size) {
  for (std::size_t k = 0; k < count; ++k) {
    all_.push_back(std::make_unique<Window>());
    free_.push_back(all_.back().get());
  }
}

Window* WindowPool::take() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return !free_.empty(); });
  Window* w = free_.back();
  free_.pop_back();
  // The memory is claimed on first use only, so a small record file costs little.
  if (w->bytes.size() != size_) w->bytes.reset(size_);
  w->users = 1;
  w->len = 0;
  return w;
}

void WindowPool::share(Window* w) {
  const std::lock_guard<std::mutex> lock(mu_);
  ++w->users;
}

void WindowPool::release(Window* w) {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    if (--w->users > 0) return;
    free_.push_back(w);
  }
  cv_.notify_one();
}

ChannelJob::ChannelJob(WorkerPool& pool, WindowPool& windows, const FillPlan& plan)
    : pool_(pool), windows_(windows), plan_(plan), positional_(plan.spread && plan.out && plan.out->positional()) {}

ChannelJob::~ChannelJob() = default;

void ChannelJob::add(Piece p) {
  Placed placed{std::move(p), next_at_};
  const std::uint64_t n = positional_ ? piece_size(placed.piece, plan_.crlf) : 0;
  next_at_ += n;
  if (spread_now()) {
    {
      const std::lock_guard<std::mutex> lock(mu_);
      ++spread_;
    }
    // The job keeps itself alive while a worker writes the piece.
    pool_.post([self = shared_from_this(), placed = std::move(placed)]() mutable { self->write_spread(placed); });
    return;
  }
  bool start = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(placed));
    start = !running_;
    running_ = true;
  }
  if (start) pool_.post([self = shared_from_this()] { self->drain(); });
}

// Whether the piece handed in now goes to its place on any worker: where the stream can write at
// positions and the plan, asked again after every few megabytes, does not want the pieces in order.
bool ChannelJob::spread_now() {
  if (!positional_) return false;
  if (!plan_.in_order) return true;
  if (next_at_ >= asked_until_) {
    spread_ok_ = !plan_.in_order();
    asked_until_ = next_at_ + kAskEvery;
  }
  return spread_ok_;
}

void ChannelJob::finish() {
  bool start = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    if (finished_) return;
    finished_ = true;
    start = !running_;
    running_ = true;
  }
  if (start) pool_.post([self = shared_from_this()] { self->drain(); });
}

bool ChannelJob::done() {
  const std::lock_guard<std::mutex> lock(mu_);
  return complete_;
}

int ChannelJob::wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return complete_; });
  return err_;
}

void ChannelJob::abandon() {
  const std::lock_guard<std::mutex> lock(mu_);
  abandoned_ = true;
}

void ChannelJob::failed(std::uint64_t at, int err) {
  const std::lock_guard<std::mutex> lock(mu_);
  if (at < fail_at_) {
    fail_at_ = at;
    err_ = err;
  }
}

// Called with the lock held: the job is complete once it is finished and nothing is left to write.
void ChannelJob::complete_if_idle() {
  if (!finished_ || running_ || spread_ > 0 || !queue_.empty()) return;
  complete_ = true;
  cv_.notify_all();
}

void ChannelJob::write_spread(Placed& p) {
  bool skip = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    skip = abandoned_ || p.at >= fail_at_;
  }
  if (!skip) {
    PieceWriter w(*plan_.out, true, p.at, p.piece.window ? p.piece.end - p.piece.begin : p.piece.text.size() + 2);
    w.write(p.piece, plan_.crlf);
    w.flush();
    if (w.err != 0) failed(w.fail_at, w.err);
  }
  if (p.piece.window) windows_.release(p.piece.window);
  const std::lock_guard<std::mutex> lock(mu_);
  --spread_;
  complete_if_idle();
}

void ChannelJob::drain() {
  for (;;) {
    Placed p;
    bool skip = false;
    {
      std::unique_lock<std::mutex> lock(mu_);
      if (queue_.empty()) {
        if (!finished_) {
          running_ = false;
          return;
        }
        skip = abandoned_;
        lock.unlock();
        if (serial_) {
          if (!skip) serial_->flush();
          if (serial_->err != 0) failed(serial_->fail_at, serial_->err);
          serial_.reset();
        }
        lock.lock();
        running_ = false;
        complete_if_idle();
        return;
      }
      p = std::move(queue_.front());
      queue_.pop_front();
      skip = abandoned_ || p.at >= fail_at_;
    }
    if (!skip) {
      if (!serial_) serial_ = std::make_unique<PieceWriter>(*plan_.out, positional_, p.at, kGather);
      // Pieces written at their own places in between leave a gap that this one begins after.
      if (positional_ && serial_->at() != p.at) serial_->move_to(p.at);
      serial_->write(p.piece, plan_.crlf);
      if (serial_->err != 0) failed(serial_->fail_at, serial_->err);
    }
    if (p.piece.window) windows_.release(p.piece.window);
  }
}

}  // namespace tessaron
