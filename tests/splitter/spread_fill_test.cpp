// A long channel file whose pieces are written at their own places by several workers at once
// comes out byte for byte as the split on the run's own thread makes it, and a failed write in
// the middle of it is the failure the run reports, whatever failed later in the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "splitter/split_file.h"
#include "splitter/splitter.h"
#include "support/fake_run.h"
#include "support/lines.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

// A memory disk whose channel file chan001.v2 can be watched and made to fail while it is written
// at positions.
class SpreadDisk : public MemoryDisk {
 public:
  // The first write into the file waits (a few seconds at most) for another to begin on another
  // thread; met tells whether one did.
  bool meet = false;
  bool met = false;
  // Writes that reach byte fail_at fail: the one that holds it with EIO, those wholly past it
  // with EFBIG. None fail when it is negative.
  long long fail_at = -1;
  bool late_first = false, late_was_first = false;

  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, int& err) override {
    auto w = MemoryDisk::open_write(path, append, err);
    if (!w || path != "chan001.v2") return w;
    return std::make_unique<Writer>(std::move(w), *this);
  }

 private:
  class Writer : public WriteStream {
   public:
    Writer(std::unique_ptr<WriteStream> in, SpreadDisk& d) : in_(std::move(in)), d_(d) {}
    int write(const char* buf, std::size_t n) override { return in_->write(buf, n); }
    bool positional() const override { return true; }
    int write_at(const char* buf, std::size_t n, std::uint64_t at) override {
      d_.rendezvous();
      if (d_.fail_at < 0 || at + n <= static_cast<std::uint64_t>(d_.fail_at)) return in_->write_at(buf, n, at);
      const bool holds = at <= static_cast<std::uint64_t>(d_.fail_at);
      d_.fail_in_turn(holds);
      return holds ? EIO : EFBIG;
    }
    int close() override { return in_->close(); }

   private:
    std::unique_ptr<WriteStream> in_;
    SpreadDisk& d_;
  };

  // With late_first, the failing write that holds fail_at waits (a few seconds at most) until
  // one past it has failed.
  void fail_in_turn(bool holds) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!holds) {
      later_failed_ = true;
      cv_.notify_all();
    } else if (late_first) {
      late_was_first = cv_.wait_for(lock, std::chrono::seconds(20), [this] { return later_failed_; });
    }
  }
  void rendezvous() {
    std::unique_lock<std::mutex> lock(mu_);
    if (!meet) return;
    if (!first_) {
      first_ = true;
      first_thread_ = std::this_thread::get_id();
      met = cv_.wait_for(lock, std::chrono::seconds(20), [this] { return second_; });
      return;
    }
    if (!second_ && std::this_thread::get_id() != first_thread_) {
      second_ = true;
      cv_.notify_all();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  bool first_ = false, second_ = false, later_failed_ = false;
  std::thread::id first_thread_;
};

// A channel of some hundred windows of 512 bytes: lines of every length up to past 80
// characters, some with trailing blanks, some ending in a CR (with cr; without, as a channel
// file of LF line ends has them), and one longer than a window, so that lines the channel file
// changes lie at window edges and inside windows.
testing::Block long_block(bool cr) {
  testing::Block b = testing::chan_block(1);
  b.data.clear();
  for (int k = 0; k < 4000; ++k) {
    std::string l(static_cast<std::size_t>(k * 7 % 97), static_cast<char>('a' + k % 26));
    if (k % 11 == 3) l += "   ";
    if (cr && k % 13 == 5) l += "\r";
    if (k == 2000) l = std::string(1500, 'L') + "  ";  // longer than a window
    b.data.push_back(l);
  }
  return b;
}

std::string long_record(const char* eol) {
  return testing::record_file({long_block(true), testing::chan_block(2)}, eol);
}

struct Outcome {
  std::string chan1, chan2, last_line;
  bool met = false;  // the writes met as the disk was told to make them
};

// Splits the record file with threads workers ("1": on the run's own thread alone) and pieces
// spread over them.
Outcome split_with(const std::string& threads, long long fail_at = -1, const char* eol = "\n") {
  testing::RunOn<SpreadDisk> f;
  f.disk.put("ABC.V2", long_record(eol));
  f.disk.meet = threads != "1" && fail_at < 0;
  f.disk.fail_at = fail_at;
  f.disk.late_first = threads != "1";
  f->os.env["TESSARON_THREADS"] = threads;
  f->splitter().split_state().window = 512;
  f->splitter().split_state().spread = true;
  testing::designate_report(*f);
  f->runner = [](std::string_view) { return 0; };
  ChannelChoice all;
  all.all_channels = true;
  try {
    split_file(*f, "ABC.V2", 30, 31, 0, all);
  } catch (const Stop&) {
  }
  f->files.close_all();
  Outcome o;
  o.chan1 = f.disk.content("chan001.v2");
  o.chan2 = f.disk.has("chan002.v2") ? f.disk.content("chan002.v2") : "<none>";
  for (const std::string& l : f.screen())
    if (l.starts_with("*Err")) o.last_line = l;
  o.met = f.disk.met || f.disk.late_was_first;
  return o;
}

TEST(ChannelFillSpread, ALongChannelWrittenByWorkersAtOnceIsTheOneWrittenInOrder) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
    const Outcome plain = split_with("1", -1, eol);
    const Outcome spread = split_with("4", -1, eol);
    EXPECT_TRUE(spread.met) << "no two writes into the channel file were under way at once";
    EXPECT_GT(plain.chan1.size(), 100u * 512);
    if (eol[0] == '\n') {
      EXPECT_EQ(plain.chan1, testing::channel_file_of(long_block(false)));
    }
    EXPECT_EQ(spread.chan1, plain.chan1);
    EXPECT_EQ(spread.chan2, plain.chan2);
    EXPECT_EQ(spread.last_line, "");
  }
}

TEST(ChannelFillSpread, AFailedWriteInAMiddleWindowIsTheFailureReported) {
  // Past the first windows; writes past it fail another way, and with workers one of them
  // fails first: the run names the failure at the lowest place, as writing in order meets it.
  const long long at = 40 * 512 + 100;
  for (const std::string threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const Outcome o = split_with(threads, at);
    EXPECT_EQ(o.last_line, "*Err writing channel file chan001.v2, I/O status 5; stop");
    // Everything before the failed write is there, as in order.
    EXPECT_GE(o.chan1.size() + 1024, static_cast<std::size_t>(at));
    EXPECT_LE(o.chan1.size(), static_cast<std::size_t>(at));
    EXPECT_EQ(o.chan2, "<none>");
    if (threads != "1") {
      EXPECT_TRUE(o.met) << "no write past the failed one failed before it";
    }
  }
}

}  // namespace
}  // namespace tessaron
