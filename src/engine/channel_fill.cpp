#include "engine/channel_fill.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/line_scan.h"

namespace tessaron {

namespace {

// Changed lines and short runs are gathered up to this much before they are written.
constexpr std::size_t kGather = 16 << 10;

}  // namespace

WindowPool::WindowPool(std::size_t count, std::size_t size) : size_(size) {
  for (std::size_t k = 0; k < count; ++k) {
    all_.push_back(std::make_unique<Window>());
    free_.push_back(all_.back().get());
  }
  // The windows taken first (from the back) have their memory now: with them the split can
  // always go on, however short memory is later.
  for (std::size_t k = 0; k < std::min(count, kClaimedAtOnce); ++k) free_[count - 1 - k]->bytes.reset(size_);
}

Window* WindowPool::take() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return !free_.empty(); });
    Window* w = free_.back();
    free_.pop_back();
    // The memory is claimed on first use only, so a small record file costs little. Where it
    // cannot be had (a low limit of the address space), the window is given up and the others
    // serve: those claimed at once come free again as their users are done with them.
    if (w->bytes.size() != size_) {
      try {
        w->bytes.reset(size_);
      } catch (const std::bad_alloc&) {
        continue;
      }
    }
    w->users = 1;
    w->len = 0;
    return w;
  }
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

std::uint64_t JobTurns::enter() {
  const std::lock_guard<std::mutex> lock(mu_);
  open_.insert(next_);
  return next_++;
}

void JobTurns::leave(std::uint64_t k) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    open_.erase(k);
    wake = waiting_ > 0;
  }
  if (wake) cv_.notify_all();
}

void JobTurns::wait_turn(std::uint64_t k) {
  std::unique_lock<std::mutex> lock(mu_);
  ++waiting_;
  cv_.wait(lock, [this, k] { return open_.empty() || *open_.begin() >= k; });
  --waiting_;
}

namespace {
// Whether a making failed on something of the name that stands in the way.
bool name_taken(Outcome err) {
  return err.is(Outcome::Exists) || err.is(Outcome::IsDirectory) || err.is(Outcome::IsDevice);
}
}  // namespace

ChannelJob::ChannelJob(WorkerPool& pool, WindowPool& windows, FillPlan plan, bool held, JobTurns* turns)
    : pool_(pool), windows_(windows), plan_(std::move(plan)), held_(held), turns_(turns) {
  if (turns_) turn_ = turns_->enter();
  if (plan_.out || !plan_.make_on) {
    making_ = Making::Done;
    made_ = plan_.out ? Outcome::Ok : Outcome::Other;
    err_ = made_;
  }
}

// One try at making the file: created new at the path its plan gives, in one step with the
// test that nothing of the name is there; nothing is made for a job abandoned. Then, under the
// job's lock, the outcome is kept: a making refused for anything but the name being taken (the
// descriptors held by the files before it, a directory's rights) is, on its first try (again
// set) and where there are turns, left to be tried once more at its turn: only a failure then
// is the file's own. Only the caller that began the try is here.
void ChannelJob::try_making(bool again) {
  Outcome err = Outcome::Other;
  std::unique_ptr<WriteStream> out;
  bool abandoned = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    abandoned = abandoned_;
  }
  if (!abandoned) out = plan_.make_on->create_new(plan_.make_at, err);
  if (!out && err.ok()) err = Outcome::Other;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    if (!again && !out && !abandoned && !name_taken(err) && turns_) {
      making_ = Making::Again;
    } else {
      made_ = out ? Outcome::Ok : err;
      plan_.out = std::move(out);
      if (!made_.ok()) err_ = made_;  // nothing is written
      making_ = Making::Done;
    }
  }
  cv_.notify_all();
}

void ChannelJob::first_making() { try_making(false); }

// The making tried again at the job's turn, once every job before it is complete.
void ChannelJob::making_again() {
  turns_->wait_turn(turn_);
  try_making(true);
}

void ChannelJob::make_first() {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    if (making_ != Making::NotBegun) return;
    making_ = Making::First;
  }
  first_making();
}

Outcome ChannelJob::made() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    switch (making_) {
      case Making::Done:
        return made_;
      case Making::NotBegun:
        making_ = Making::First;
        lock.unlock();
        first_making();
        lock.lock();
        break;
      case Making::Again:
        making_ = Making::TryingAgain;
        lock.unlock();
        making_again();
        lock.lock();
        break;
      case Making::First:
      case Making::TryingAgain:
        cv_.wait(lock);
        break;
    }
  }
}

bool ChannelJob::made_known() {
  const std::lock_guard<std::mutex> lock(mu_);
  return making_ == Making::Done;
}

void ChannelJob::hand_out(const std::vector<std::shared_ptr<ChannelJob>>& jobs, WorkerPool& pool) {
  std::vector<std::shared_ptr<ChannelJob>> run;
  for (const auto& j : jobs) {
    const std::lock_guard<std::mutex> lock(j->mu_);
    if (!j->held_) continue;
    j->held_ = false;
    if (j->running_ || (j->queue_.empty() && !j->finished_)) continue;
    j->running_ = true;
    run.push_back(j);
  }
  // The jobs keep themselves alive while the worker drains them.
  if (!run.empty())
    pool.post([run = std::move(run)] {
      for (const auto& j : run) j->make_first();
      for (const auto& j : run) j->drain();
    });
}

void ChannelJob::add(Piece p) {
  bool start = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(p));
    start = !running_ && !held_;
    running_ = running_ || start;
  }
  // The job keeps itself alive while a worker drains it.
  if (start) pool_.post([self = shared_from_this()] { self->drain(); });
}

void ChannelJob::finish() {
  bool start = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    if (finished_) return;
    finished_ = true;
    start = !running_ && !held_;
    running_ = running_ || start;
  }
  if (start) pool_.post([self = shared_from_this()] { self->drain(); });
}

bool ChannelJob::done() {
  const std::lock_guard<std::mutex> lock(mu_);
  return complete_;
}

IoStatus ChannelJob::wait() {
  std::unique_lock<std::mutex> lock(mu_);
  if (held_ && !running_ && finished_) {
    // Never handed out: its pieces are written here.
    held_ = false;
    running_ = true;
    lock.unlock();
    drain();
    lock.lock();
  }
  cv_.wait(lock, [this] { return complete_; });
  return err_;
}

Outcome ChannelJob::close_stream() {
  if (closed_) return closing_;
  return plan_.out ? plan_.out->close() : Outcome::Ok;  // a file never made has nothing to close
}

void ChannelJob::abandon() {
  const std::lock_guard<std::mutex> lock(mu_);
  abandoned_ = true;
}

void ChannelJob::drain() {
  // The file is made before the first write; where another thread is making it (the open step
  // that came first), it is waited for.
  (void)made();
  for (;;) {
    Piece p;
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
        if (!skip && plan_.out) {
          flush();
          // The file is complete: it is closed here, beside the writing, and the unit that
          // adopted it is told the close's outcome when it closes.
          closing_ = plan_.out->close();
          closed_ = true;
        }
        std::vector<char>().swap(out_);
        if (turns_) turns_->leave(turn_);
        lock.lock();
        complete_ = true;
        running_ = false;
        cv_.notify_all();
        return;
      }
      p = std::move(queue_.front());
      queue_.pop_front();
      skip = abandoned_;
    }
    if (!skip && err_.ok()) {
      // The lines gathered for one write take memory of their own: where it cannot be had, the
      // channel file fails as a write would, by its cause.
      try {
        write_piece(p);
      } catch (const std::bad_alloc&) {
        err_ = Outcome::NoMemory;
      }
    }
    if (p.window) windows_.release(p.window);
  }
}

void ChannelJob::write_piece(const Piece& p) {
  if (p.window) {
    lines(p.window->bytes.data(), p.begin, std::clamp(p.plain, p.begin, p.end), p.end);
  } else if (p.line) {
    const std::string_view eol = plan_.crlf ? "\r\n" : "\n";
    std::size_t sig = std::min(p.text.size(), kRecordLineLen);
    while (sig > 0 && p.text[sig - 1] == ' ') --sig;
    literal(p.text.data(), sig);
    literal(eol.data(), eol.size());
  } else {
    literal(p.text.data(), p.text.size());
  }
}

// A line is taken unchanged (taken_unchanged) when it has at most 80 characters, no trailing
// blank and the line end the channel file uses; any other line is written as its first 80
// characters without trailing blanks, and the channel file's line end. A last line without a
// line end gets one.
// The lines before plain are known to be taken unchanged and are not looked at again.
void ChannelJob::lines(const char* base, std::size_t begin, std::size_t plain, std::size_t end) {
  const char* s = base + plain;  // where the next line begins
  const char* const e = base + end;
  const char* run = base + begin;  // the unchanged lines since the last changed one
  const std::string_view eol = plan_.crlf ? "\r\n" : "\n";
  // One line, from s up to its line end le (e for a last line without one).
  const auto line = [&](const char* le, bool has_lf) {
    const auto n = static_cast<std::size_t>(le - s);
    const char* next = has_lf ? le + 1 : e;
    if (!has_lf || !taken_unchanged(s, n, plan_.crlf)) {
      const bool cr = n > 0 && le[-1] == '\r';
      std::size_t sig = std::min(n - (cr ? 1 : 0), kRecordLineLen);
      while (sig > 0 && s[sig - 1] == ' ') --sig;
      literal(run, static_cast<std::size_t>(s - run));
      literal(s, sig);
      literal(eol.data(), eol.size());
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
  literal(run, static_cast<std::size_t>(e - run));
}

void ChannelJob::literal(const char* s, std::size_t n) {
  if (n == 0 || !err_.ok()) return;
  if (out_.size() + n > kGather) flush();
  if (n >= kGather) {
    if (err_.ok()) err_ = plan_.out->write(s, n);
    return;
  }
  if (out_.capacity() < kGather) out_.reserve(kGather);
  out_.insert(out_.end(), s, s + n);
}

void ChannelJob::flush() {
  if (!out_.empty() && err_.ok()) err_ = plan_.out->write(out_.data(), out_.size());
  out_.clear();
}

namespace {

// The stream a unit adopts: the job's own, reached through the job, which it keeps alive.
class JobStream : public WriteStream {
 public:
  explicit JobStream(std::shared_ptr<ChannelJob> job, WriteStream& out) : job_(std::move(job)), out_(out) {}
  Outcome write(const char* buf, std::size_t n) override { return out_.write(buf, n); }
  Outcome close() override { return job_->close_stream(); }

 private:
  std::shared_ptr<ChannelJob> job_;
  WriteStream& out_;
};

}  // namespace

std::unique_ptr<WriteStream> ChannelJob::unit_stream(std::shared_ptr<ChannelJob> job) {
  WriteStream& out = *job->plan_.out;
  return std::make_unique<JobStream>(std::move(job), out);
}

}  // namespace tessaron
