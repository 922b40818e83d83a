// ctest labels: split
// The fill of a split crossed with what can go wrong beside it: workers that cannot be started,
// a stop while later channel files are still being written on workers, a block cut off by the
// end of the file, a write that fails in such a block, a channel file that another process makes
// while the run tries to, and a process's limit of open files; and the files made ahead of a turn
// that never comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/block_scanner.h"
#include "engine/split_fill.h"
#include "engine/split_steps.h"
#include "platform/dos/file_layer.h"
#include "platform/stop.h"
#include "platform/system/worker_pool.h"
#include "splitter/split_file.h"
#include "splitter/splitter.h"
#include "support/counting_disk.h"
#include "support/fake_run.h"
#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::block_lines;
using testing::chan_block;
using testing::channel_file_of;
using testing::has_line;
using testing::stop_text;
using testing::tail_of;

constexpr std::int32_t kIn = 30, kChan = 31, kReport = 20;
constexpr std::size_t kSmallWindow = 512;                // so that a few blocks take many windows
constexpr std::size_t kWindow = std::size_t{256} << 10;  // the windows of a run

// How a split is made: the worker threads it may use and the size of its windows. A file of
// more than a window is split on workers; one that fits in a window on the run's own thread.
struct Way {
  const char* what;
  unsigned threads;
  std::size_t window;
};
constexpr Way kOneWindow{"one window", 4, kWindow};
constexpr Way kOnWorkers{"several windows on workers", 4, kSmallWindow};

// A split run on a disk of the test's kind, with the report designated and a command runner
// that answers every command.
template <class TheDisk>
struct Split {
  explicit Split(const Way& way) {
    testing::designate_report(r, kReport);
    r.runner = [](std::string_view) { return 0; };
    r.os.settings.threads = way.threads;
    r.splitter().split_state().window = way.window;
  }
  void put(const std::string& content) { f.disk.put("ST.V2", content); }
  std::string split() {
    ChannelChoice c;
    c.all_channels = true;
    return split_file(r, "ST.V2", kIn, kChan, 0, r.splitter().split_state(), r.splitter().dating(), c);
  }
  const std::vector<std::string>& screen() const { return f.screen(); }
  testing::RunOn<TheDisk> f;
  Run& r = *f;
};

// Blocks 1 to n of so many data lines each, as a record file.
std::string blocks_of(int n, int data) {
  std::string s;
  for (int c = 1; c <= n; ++c) s += testing::joined(block_lines(c, data));
  return s;
}

// Each of blocks 1 to n has its channel file, whole.
void expect_channel_files(const MemoryDisk& disk, int n, int data) {
  for (int c = 1; c <= n; ++c) {
    const std::string name = "chan" + std::string(c < 10 ? "00" : c < 100 ? "0" : "") + std::to_string(c) + ".v2";
    EXPECT_EQ(disk.content(name), channel_file_of(block_lines(c, data))) << name;
  }
}

// Starts threads as std::thread does until `left` have been started; after that the system has
// none to give.
ThreadStarter starting(unsigned left) {
  return [left](std::function<void()> body) mutable {
    if (left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    --left;
    return start_thread(std::move(body));
  };
}

// A pool that could start fewer workers than it was asked for, down to none, splits a file of
// many windows as a full one does: the files are filled by the workers it has, or on the run's
// own thread.
TEST(SplitFileOnWorkers, APoolWithFewerWorkersThanAskedSplitsTheSame) {
  for (const unsigned started : {0u, 1u, 2u}) {
    SCOPED_TRACE(started);
    Split<MemoryDisk> s(kOnWorkers);
    auto pool = std::make_shared<WorkerPool>(8, starting(started));
    ASSERT_EQ(pool->threads(), started);
    s.r.splitter().split_state().pool = pool;
    s.put(blocks_of(6, 120));
    EXPECT_EQ(s.split(), "");
    expect_channel_files(s.f.disk, 6, 120);
    EXPECT_TRUE(pool->wait_idle(std::chrono::seconds(60)));
  }
}

// A disk on which the writes of chan001.v2 fail (a file-size limit), but only once a write of
// chan002.v2 is under way; and those writes wait until the run has told its stop (the report
// takes "*Terminating*"). A write let go lingers a little longer, until its stream is closed
// or 50 ms pass: a stream closed while a write of it is under way is noted, as a fill that
// did not wait for its jobs before it let their streams go.
class StallingDisk : public MemoryDisk {
 public:
  int held() {
    const std::lock_guard<std::mutex> lock(mu_);
    return held_;
  }
  int overlaps() {
    const std::lock_guard<std::mutex> lock(mu_);
    return overlaps_;
  }

  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override {
    std::unique_ptr<WriteStream> w = MemoryDisk::open_write(path, append, err);
    if (!w) return w;
    if (path == "Tessaron.log") return std::make_unique<Report>(std::move(w), *this);
    if (path == "chan001.v2" || path == "chan002.v2") {
      const std::lock_guard<std::mutex> lock(mu_);
      return std::make_unique<Gate>(std::move(w), *this, streams_[path], path == "chan001.v2");
    }
    return w;
  }

 private:
  struct StreamState {
    bool busy = false, closed = false;
  };
  class Gate : public WriteStream {
   public:
    Gate(std::unique_ptr<WriteStream> in, StallingDisk& d, StreamState& s, bool fails)
        : in_(std::move(in)), d_(d), s_(s), fails_(fails) {}
    ~Gate() override { closing(); }
    Outcome write(const char* buf, std::size_t n) override {
      StallingDisk& d = d_;
      StreamState& s = s_;
      std::unique_lock<std::mutex> lock(d.mu_);
      if (fails_) {
        d.cv_.wait(lock, [&d] { return d.held_ > 0; });
        return Outcome::TooLarge;
      }
      s.busy = true;
      ++d.held_;
      d.cv_.notify_all();
      d.cv_.wait(lock, [&d] { return d.released_; });
      d.cv_.wait_for(lock, std::chrono::milliseconds(50), [&s] { return s.closed; });
      s.busy = false;
      if (s.closed) return Outcome::NotOpen;  // the stream is gone: nothing of it may be touched
      lock.unlock();
      return in_->write(buf, n);
    }
    Outcome close() override {
      closing();
      return in_->close();
    }

   private:
    void closing() {
      const std::lock_guard<std::mutex> lock(d_.mu_);
      if (s_.closed) return;
      if (s_.busy) ++d_.overlaps_;
      s_.closed = true;
      d_.cv_.notify_all();
    }
    std::unique_ptr<WriteStream> in_;
    StallingDisk& d_;
    StreamState& s_;
    const bool fails_;
  };
  class Report : public WriteStream {
   public:
    Report(std::unique_ptr<WriteStream> in, StallingDisk& d) : in_(std::move(in)), d_(d) {}
    Outcome write(const char* buf, std::size_t n) override {
      const Outcome e = in_->write(buf, n);
      if (std::string_view(buf, n).find("*Terminating*") != std::string_view::npos) {
        const std::lock_guard<std::mutex> lock(d_.mu_);
        d_.released_ = true;
        d_.cv_.notify_all();
      }
      return e;
    }
    Outcome close() override { return in_->close(); }

   private:
    std::unique_ptr<WriteStream> in_;
    StallingDisk& d_;
  };

  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, StreamState> streams_;
  int held_ = 0, overlaps_ = 0;
  bool released_ = false;
};

// A run that stops on one channel file while a later one is still being written on a worker
// lets no stream go before every job is done with it: the later file's write ends first, and
// the files whose turn never came are removed.
TEST(SplitFileOnWorkers, AStopWhileLaterFilesAreFilledWaitsForEveryJob) {
  Split<StallingDisk> s(kOnWorkers);
  s.put(blocks_of(3, 40));
  EXPECT_EQ(stop_text([&] { s.split(); }), " ");
  EXPECT_EQ(tail_of(s.screen(), 2),
            (std::vector<std::string>{"*Err writing channel file chan001.v2, I/O status 27; stop", "*Terminating*"}));
  EXPECT_GE(s.f.disk.held(), 1) << "no write of a later file was under way when the run stopped";
  EXPECT_EQ(s.f.disk.overlaps(), 0) << "a stream was let go while a write of it was under way";
  EXPECT_TRUE(s.f.disk.has("chan001.v2"));
  EXPECT_FALSE(s.f.disk.has("chan002.v2"));
  EXPECT_FALSE(s.f.disk.has("chan003.v2"));
  EXPECT_FALSE(s.r.files.is_open(kChan));
}

// The last block of a file, cut off by its end with no end line, stops the run with its words;
// its channel file holds every line read, however many windows and workers it took.
TEST(SplitFileOnWorkers, ACutLastBlockKeepsEveryLineRead) {
  struct Case {
    Way way;
    int lines;
  } cases[] = {{kOnWorkers, 400}, {{"large windows on workers", 4, kWindow}, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way.what);
    Split<MemoryDisk> s(c.way);
    testing::Block cut = chan_block(2, c.lines);
    cut.end = "";
    s.put(testing::joined(block_lines(1, 5)) + testing::joined(block_lines(cut)));
    EXPECT_EQ(stop_text([&] { s.split(); }), kDefaultStopText);
    EXPECT_EQ(tail_of(s.screen(), 2),
              (std::vector<std::string>{"End-of-chn flag not found.", "*Channel file chan002.v2 is incomplete"}));
    EXPECT_EQ(s.f.disk.content("chan001.v2"), channel_file_of(block_lines(1, 5)));
    const std::string got = s.f.disk.content("chan002.v2");
    EXPECT_EQ(got.size(), channel_file_of(cut).size());
    EXPECT_TRUE(got == channel_file_of(cut));
  }
}

// A disk on which chan002.v2 cannot grow beyond `limit` bytes (a file-size limit).
class LimitedDisk : public MemoryDisk {
 public:
  std::size_t limit = 2000;
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override {
    std::unique_ptr<WriteStream> w = MemoryDisk::open_write(path, append, err);
    if (!w || path != "chan002.v2") return w;
    return std::make_unique<Limited>(std::move(w), limit);
  }

 private:
  class Limited : public WriteStream {
   public:
    Limited(std::unique_ptr<WriteStream> in, std::size_t left) : in_(std::move(in)), left_(left) {}
    Outcome write(const char* buf, std::size_t n) override {
      if (n > left_) return Outcome::TooLarge;
      left_ -= n;
      return in_->write(buf, n);
    }
    Outcome close() override { return in_->close(); }

   private:
    std::unique_ptr<WriteStream> in_;
    std::size_t left_;
  };
};

// A channel file that cannot be written in full ends the run with its own words, also where its
// block is cut off by the end of the file: the failed write is what went wrong first.
TEST(SplitFileOnWorkers, AWriteFailureInABlockWithNoEndLineIsToldAsSuch) {
  for (const Way& way : {kOneWindow, kOnWorkers}) {
    SCOPED_TRACE(way.what);
    Split<LimitedDisk> s(way);
    testing::Block cut = chan_block(2, 200);
    cut.end = "";
    s.put(testing::joined(block_lines(1, 5)) + testing::joined(block_lines(cut)));
    EXPECT_EQ(stop_text([&] { s.split(); }), " ");
    EXPECT_EQ(tail_of(s.screen(), 2),
              (std::vector<std::string>{"*Err writing channel file chan002.v2, I/O status 27; stop", "*Terminating*"}));
    EXPECT_FALSE(has_line(s.screen(), "End-of-chn flag not found."));
  }
}

// A disk on which the first `refusals` makings of chan002.v2 are refused (NoPermission), as a
// directory whose rights change does; with `appears`, another process makes the file at the
// last of them.
class RefusingDisk : public MemoryDisk {
 public:
  int refusals = 1;
  bool appears = true;
  std::unique_ptr<WriteStream> create_new(const std::string& path, Outcome& err) override {
    if (path == "chan002.v2" && refusals > 0) {
      if (--refusals == 0 && appears) put(path, "another process's\n");
      err = Outcome::NoPermission;
      return nullptr;
    }
    return MemoryDisk::create_new(path, err);
  }
};

// A channel file that cannot be made ahead is made at its turn, and its open step tries once
// more. A file that another process made meanwhile is never asked about or written over: the
// run stops, saying that it exists; a failure is told by its cause, never as another.
TEST(SplitFileFilesAhead, AFileThatCouldNotBeMadeAheadIsMadeAtItsTurnOrToldByItsCause) {
  const std::vector<std::string> exists = {"File chan002.v2 already exists, stop", "*Terminating*"};
  struct Case {
    const char* what;
    int refusals;
    bool appears;
    std::string stop;
    std::vector<std::string> tail;
  } cases[] = {
      {"refused ahead, then made at its turn", 1, false, "", {"  File chan003.v2 being written."}},
      {"made by another process when refused ahead", 1, true, " ", exists},
      {"made by another process when refused at its turn", 2, true, " ", exists},
      {"refused at its turn and made at its open step",
       2,
       false,
       " ",
       {"*Err writing channel file chan002.v2, I/O status 13; stop", "*Terminating*"}},
      {"made by another process when refused at its open step",
       3,
       true,
       "Terminating in Opnfil on OpenErr",
       {"*Opnfil: Error opening for write: chan002.v2", "  with run-time error:    13"}},
  };
  for (const Way& way : {kOneWindow, kOnWorkers}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.what) + ", " + c.what);
      Split<RefusingDisk> s(way);
      s.f.disk.refusals = c.refusals;
      s.f.disk.appears = c.appears;
      s.put(blocks_of(3, 40));
      if (c.stop.empty()) {
        EXPECT_EQ(s.split(), "");
        expect_channel_files(s.f.disk, 3, 40);
      } else {
        EXPECT_EQ(stop_text([&] { s.split(); }), c.stop);
        if (c.appears) {
          EXPECT_EQ(s.f.disk.content("chan002.v2"), "another process's\n");
        }
        EXPECT_FALSE(s.f.disk.has("chan003.v2"));
      }
      EXPECT_EQ(tail_of(s.screen(), c.tail.size()), c.tail);
      EXPECT_FALSE(testing::has_text(s.screen(), "Overwrite it?"));
    }
  }
}

// A disk on which the makings of some channel files go otherwise than asked: refused with
// `refuse`, or found taken because another process makes the file (`appears`) between the run's
// lookup of the name and its making. It notes the threads the channel files are made on.
class MakingDisk : public MemoryDisk {
 public:
  std::map<std::string, Outcome> refuse;
  std::vector<std::string> appears;
  std::unique_ptr<WriteStream> create_new(const std::string& path, Outcome& err) override {
    if (path.rfind("chan", 0) == 0) {
      const std::lock_guard<std::mutex> lock(threads_mu_);
      threads_.push_back(std::this_thread::get_id());
    }
    if (const auto r = refuse.find(path); r != refuse.end()) {
      err = r->second;
      return nullptr;
    }
    if (std::find(appears.begin(), appears.end(), path) != appears.end()) put(path, "another process's\n");
    return MemoryDisk::create_new(path, err);
  }
  // Whether any channel file was made on a thread other than `run`.
  bool made_elsewhere(std::thread::id run) {
    const std::lock_guard<std::mutex> lock(threads_mu_);
    return std::any_of(threads_.begin(), threads_.end(), [run](std::thread::id t) { return t != run; });
  }

 private:
  std::mutex threads_mu_;
  std::vector<std::thread::id> threads_;
};

// A channel file is made by the job that fills it (on a worker where the file takes more than a
// window). A making that fails there, ahead and again at its turn, is told at the file's open
// step, after everything of the files before it, as the failure of a file made at its turn: by
// its cause, or, where another process made the name between the run's lookup and the making,
// as a file that exists, which is left as it is. Nothing of the files after it stays.
TEST(SplitFileMakings, AMakingThatFailsIsToldAtItsOpenStepByItsCause) {
  const std::vector<std::string> before = {"  File chan001.v2 being written.", "  File chan002.v2 being written."};
  struct Case {
    const char* what;
    bool appears;  // else refused for want of room
    std::string stop;
    std::vector<std::string> tail;
  } cases[] = {
      {"no room to make it",
       false,
       "Terminating in Opnfil on OpenErr",
       {"*Opnfil: Error opening for write: chan003.v2", "  with run-time error:    28"}},
      {"another process makes it after the lookup",
       true,
       " ",
       {"File chan003.v2 already exists, stop", "*Terminating*"}},
  };
  for (const Way& way : {kOneWindow, kOnWorkers}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.what) + ", " + c.what);
      Split<MakingDisk> s(way);
      if (c.appears)
        s.f.disk.appears = {"chan003.v2"};
      else
        s.f.disk.refuse = {{"chan003.v2", Outcome::NoRoom}};
      s.put(blocks_of(5, 40));
      EXPECT_EQ(stop_text([&] { s.split(); }), c.stop);
      EXPECT_EQ(tail_of(s.screen(), c.tail.size()), c.tail);
      for (const std::string& line : before) EXPECT_TRUE(has_line(s.screen(), line)) << line;
      EXPECT_FALSE(has_line(s.screen(), "  File chan003.v2 being written."));
      expect_channel_files(s.f.disk, 2, 40);
      if (c.appears) {
        EXPECT_EQ(s.f.disk.content("chan003.v2"), "another process's\n");
      } else {
        EXPECT_FALSE(s.f.disk.has("chan003.v2"));
      }
      EXPECT_FALSE(s.f.disk.has("chan004.v2"));
      EXPECT_FALSE(s.f.disk.has("chan005.v2"));
      if (way.window == kSmallWindow) {
        EXPECT_TRUE(s.f.disk.made_elsewhere(std::this_thread::get_id())) << "no channel file was made on a worker";
      }
    }
  }
}

// A stop that comes while later channel files are being made and filled ahead removes the files
// the run made for them and nothing else: a file of a later block's name that another process
// made after the lookup, on which the run's making failed, stays as it was. (In one window the
// files ahead are all made before the first step; on workers a making the stop overtakes is
// never done.)
TEST(SplitFileMakings, AStopWithMakingsInFlightRemovesOnlyTheRunsOwnFiles) {
  for (const Way& way : {kOneWindow, kOnWorkers}) {
    SCOPED_TRACE(way.what);
    Split<MakingDisk> s(way);
    s.f.disk.refuse = {{"chan002.v2", Outcome::NoRoom}};
    s.f.disk.appears = {"chan004.v2"};
    s.put(blocks_of(5, 40));
    EXPECT_EQ(stop_text([&] { s.split(); }), "Terminating in Opnfil on OpenErr");
    expect_channel_files(s.f.disk, 1, 40);
    for (const char* gone : {"chan002.v2", "chan003.v2", "chan005.v2"}) EXPECT_FALSE(s.f.disk.has(gone)) << gone;
    if (way.window == kWindow) {
      EXPECT_TRUE(s.f.disk.has("chan004.v2"));
    }
    if (s.f.disk.has("chan004.v2")) {
      EXPECT_EQ(s.f.disk.content("chan004.v2"), "another process's\n");
    }
  }
}

// The channel files made ahead of their turn are 16 at most, and fewer where the process may
// open fewer files: a process's limit of descriptors is kept, and a file that it refuses to
// make ahead is made at its turn. Where not even one can be made, the opener says why.
TEST(SplitFileFilesAhead, FilesAheadStayWithinTheFilesTheProcessMayOpen) {
  constexpr int kChannels = 40;
  struct Case {
    const char* what;
    long long descriptors;  // beyond the run's own 5; -1: no limit
    bool tells;
    int most;      // channel files open at once at most
    bool refused;  // a making ahead was refused for the limit
  } cases[] = {
      {"no limit", -1, true, 16, false},
      {"a limit that leaves 15", 15, true, 3, false},
      {"a limit of 4 that is not told", 4, false, 4, true},
  };
  for (const Way& way : {kOneWindow, kOnWorkers}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.what) + ", " + c.what);
      Split<testing::CountingDisk> s(way);
      s.f.disk.descriptors = c.descriptors < 0 ? -1 : s.f.disk.own + c.descriptors;
      s.f.disk.tells = c.tells;
      s.put(blocks_of(kChannels, 3));
      EXPECT_EQ(s.split(), "");
      expect_channel_files(s.f.disk, kChannels, 3);
      EXPECT_LE(s.f.disk.most(), c.most);
      EXPECT_GE(s.f.disk.most(), 1);
      // (Files are made by the jobs that fill them, and those that are done closed there, so
      // the limit may be met or not.)
      if (!c.refused) {
        EXPECT_EQ(s.f.disk.refused(), 0);
      }
    }
    SCOPED_TRACE(std::string(way.what) + ", no channel file can be opened");
    Split<testing::CountingDisk> s(way);
    s.f.disk.descriptors = s.f.disk.own;
    s.put(blocks_of(kChannels, 3));
    EXPECT_EQ(stop_text([&] { s.split(); }), "Terminating in Opnfil on OpenErr");
    EXPECT_EQ(tail_of(s.screen(), 2), (std::vector<std::string>{"*Opnfil: Error opening for write: chan001.v2",
                                                                "  with run-time error:    24"}));
  }
}

// A channel file made ahead takes its name at once, in every letter case, before its job makes
// it; one whose open step never comes is removed when the fill ends, and one that a unit
// adopted stays.
TEST(SplitFillAhead, AFileNeverAdoptedIsRemovedAndAnAdoptedOneStays) {
  testing::FakeRun r;
  r.disk.put("in.v2", testing::station({1, 2}));
  EXPECT_EQ(r->files.open(20, "in.v2", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  // No step is queued: the fill's pace has nothing to do.
  struct NoActs : StepActs {
    void between() override {}
    void act(const SplitStep&) override {}
  } acts;
  SplitSteps steps(acts);
  {
    SplitFill fill(*r->files.stream(20), r->files, r.disk, nullptr, SplitState{}.window, steps);
    BlockScanner scan(fill.reader());
    ASSERT_EQ(scan.next_header().kind, BlockHead::Kind::Block);
    bool taken = true;
    IoStatus made = IoStatus::Ok;
    const auto kept = fill.open("chan001.v2", false, scan.header_lines(), taken, made);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(taken);
    scan.read_body(false);
    fill.finish(kept);
    EXPECT_EQ(fill.open("CHAN001.V2", false, scan.header_lines(), taken, made), nullptr);
    EXPECT_TRUE(taken);
    ASSERT_EQ(kept->wait(), IoStatus::Ok);
    ASSERT_EQ(r->files.adopt(21, "chan001.v2", kept->hand_over()), IoStatus::Ok);
    ASSERT_EQ(r->files.close(21), IoStatus::Ok);

    ASSERT_EQ(scan.next_header().kind, BlockHead::Kind::Block);
    const auto dropped = fill.open("chan002.v2", false, scan.header_lines(), taken, made);
    ASSERT_NE(dropped, nullptr);
    ASSERT_EQ(dropped->made(), IoStatus::Ok);
    EXPECT_TRUE(r.disk.has("chan002.v2"));
  }
  EXPECT_EQ(r.disk.content("chan001.v2"), channel_file_of(block_lines(1)));
  EXPECT_FALSE(r.disk.has("chan002.v2"));
}

}  // namespace
}  // namespace tessaron
