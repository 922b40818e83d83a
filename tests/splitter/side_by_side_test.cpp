// ctest labels: split threads
// A record file whose blocks are read side by side must split exactly as the one reader splits
// it: the same screen, report, stop, channel files with their bytes and dates, and the same files
// left when a step stops the run. Each case splits the same record file both ways on an
// in-memory disk and compares all that the runs leave.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "platform/system/worker_pool.h"
#include "platform/text/fields.h"
#include "splitter/split_file.h"
#include "splitter/splitter.h"
#include "support/channel_choices.h"
#include "support/fake_run.h"
#include "support/fault_disk.h"
#include "support/lines.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::Block;
using testing::DiskFault;
using testing::OneFaultDisk;

constexpr std::int32_t kIn = 30, kChan = 31, kReport = 20;
constexpr FileStamp kRecorded{1993, 3, 5, 14, 7, 9};

// A record file read through a reader of this test's: its bytes from fail_at on cannot be read,
// and with `rewritten` set, the file holds that from the second read at its start on (the first
// look reads from the start once, the header of the first block then reads there again).
struct Reading {
  std::size_t fail_at = std::numeric_limits<std::size_t>::max();
  std::optional<std::string> rewritten;
  std::atomic<int> placed_reads{0};  // reads at a place: the blocks were read side by side
};

class TestReader : public ReadStream {
 public:
  TestReader(std::string data, Reading& how) : data_(std::move(data)), how_(how) {}
  Outcome read(char* buf, std::size_t n, std::size_t& got) override {
    const Outcome st = fetch(pos_, buf, n, got);
    pos_ += got;
    return st;
  }
  bool positional() const override { return true; }
  Outcome read_at(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) override {
    ++how_.placed_reads;
    return fetch(at, buf, n, got);
  }

 private:
  Outcome fetch(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) {
    const std::lock_guard<std::mutex> lock(mu_);
    got = 0;
    if (at == 0 && ++reads_at_start_ == 2 && how_.rewritten) data_ = *how_.rewritten;
    if (at >= how_.fail_at) return Outcome::Other;  // an I/O error
    const std::size_t end = std::min(data_.size(), how_.fail_at);
    if (at >= end) return Outcome::Ok;
    got = std::min<std::size_t>(n, end - static_cast<std::size_t>(at));
    data_.copy(buf, got, static_cast<std::size_t>(at));
    return Outcome::Ok;
  }

  std::mutex mu_;
  std::string data_;
  Reading& how_;
  std::uint64_t pos_ = 0;
  int reads_at_start_ = 0;
};

class TestDisk : public OneFaultDisk<MemoryDisk> {
 public:
  Reading how;
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override {
    auto in = MemoryDisk::open_read(path, err);
    if (!in || path != "ABC.V2") return in;
    return std::make_unique<TestReader>(content(path), how);
  }
};

// What a split leaves.
struct Left {
  std::string result;
  std::optional<std::string> stop;
  std::vector<std::string> screen, commands;
  std::map<std::string, std::string> files;  // but the record file, with the report
  std::map<std::string, std::string> dates;
  std::int32_t found = 0, wanted = 0;
  int placed_reads = 0;
};

// How a case sets up its run beyond the record file.
struct SplitSetup {
  ChannelChoice choice;
  DiskFault fault;
  std::function<void(TestDisk&)> disk;  // other files, a fault of the reading
};

using testing::all_channels;
using testing::selected;

SplitSetup every() { return {all_channels(), {}, {}}; }
SplitSetup choose(const std::vector<std::int32_t>& chans) { return {selected(chans), {}, {}}; }

// Splits record with three workers in windows small enough that lines cross their edges, side
// by side or with the one reader.
Left split(const std::string& record, const SplitSetup& s, bool side) {
  testing::RunOn<TestDisk> f;
  Run& r = *f;
  testing::designate_report(r, kReport);
  Left out;
  r.runner = [&out](std::string_view c) {
    out.commands.emplace_back(c);
    return 0;
  };
  f.disk.put("ABC.V2", record, kRecorded);
  if (s.disk) s.disk(f.disk);
  f.disk.fault = s.fault;
  SplitState& state = r.splitter().split_state();
  state.pool = std::make_shared<WorkerPool>(3);
  state.window = 512;
  state.side_by_side_from = side ? 0 : std::numeric_limits<std::uint64_t>::max();
  ChannelChoice c = s.choice;
  try {
    out.result = split_file(r, "ABC.V2", kIn, kChan, 0, state, r.splitter().dating(), c);
  } catch (const Stop& stop) {
    out.stop = stop.text;
  }
  EXPECT_FALSE(r.files.is_open(kIn));
  EXPECT_FALSE(r.files.is_open(kChan));
  EXPECT_TRUE(state.pool->wait_idle(std::chrono::seconds(10)));
  r.files.close_all();
  for (const auto& [path, node] : f.disk.nodes) {
    if (node.dir || path == "ABC.V2") continue;
    out.files[path] = node.data;
    out.dates[path] = std::to_string(node.mtime.year) + "-" + std::to_string(node.mtime.month) + "-" +
                      std::to_string(node.mtime.day) + " " + std::to_string(node.mtime.hour) + ":" +
                      std::to_string(node.mtime.minute) + ":" + std::to_string(node.mtime.second);
  }
  out.screen = f.screen();
  out.found = c.found;
  out.wanted = c.wanted;
  out.placed_reads = f.disk.how.placed_reads;
  return out;
}

void expect_same(const Left& one, const Left& side) {
  EXPECT_EQ(side.result, one.result);
  EXPECT_EQ(side.stop, one.stop);
  EXPECT_EQ(side.screen, one.screen);
  EXPECT_EQ(side.commands, one.commands);
  // By name, so that a difference in a long file is told in a line.
  for (const auto& [name, data] : one.files) {
    const auto it = side.files.find(name);
    EXPECT_TRUE(it != side.files.end() && it->second == data) << name << " differs";
  }
  for (const auto& [name, data] : side.files) EXPECT_TRUE(one.files.count(name)) << name << " made only side by side";
  EXPECT_EQ(side.dates, one.dates);
  EXPECT_EQ(side.found, one.found);
  EXPECT_EQ(side.wanted, one.wanted);
}

// Block n of these tests: data lines that cross the windows' edges, some the channel files take
// changed (over 80 characters, trailing blanks).
Block chan(int n, int data = 40) {
  Block b = testing::chan_block(n, data);
  b.end = "/&  end of channel " + std::to_string(n);
  return b;
}

std::vector<Block> chans(int from, int to) {
  std::vector<Block> v;
  for (int n = from; n <= to; ++n) v.push_back(chan(n, 20 + 13 * (n % 5)));
  return v;
}

std::string file_of(const std::vector<Block>& blocks, const char* eol = "\n") {
  return testing::record_file(blocks, eol);
}

TEST(SplitSideBySide, SplitsAsTheOneReaderDoes) {
  const std::string eight = file_of(chans(1, 8));
  std::vector<Block> no_end = chans(1, 8);
  no_end[3].end.clear();  // block 4 runs on through block 5
  std::vector<Block> last_open = chans(1, 8);
  last_open.back().end.clear();
  std::vector<Block> slash_header = chans(1, 8);
  slash_header[4].first = "CORRECTED ACCELEROGRAM";
  slash_header[4].c67 = " 5";
  std::string odd_header = file_of(slash_header);
  // A header line of block 5 that begins like an end line: the first look takes it for one.
  odd_header.replace(odd_header.find("header line 3", odd_header.find("/&  end of channel 4")), 13, "/& not an end ");
  std::vector<Block> bad_station = chans(1, 8);
  bad_station[5].c2830 = "x1 ";
  std::vector<Block> not_record = chans(1, 8);
  not_record[2].first = "SOMETHING ELSE";
  std::vector<Block> twice = chans(1, 8);
  twice[5] = chan(3);  // a second block of channel 3
  std::vector<Block> long_block = chans(1, 6);
  for (int k = 0; k < 100000; ++k) long_block[2].data.push_back(std::to_string(k % 10));
  std::vector<Block> big_one = chans(1, 7);
  big_one[4] = chan(5, 3000);
  std::vector<Block> many;
  for (int n = 1; n <= 1001; ++n) many.push_back(chan(n <= 999 ? n : 1, 1));
  std::vector<Block> just_999(many.begin(), many.begin() + 999);

  struct Case {
    const char* what;
    std::string record;
    SplitSetup setup;
  };
  const Case cases[] = {
      {"every channel", eight, every()},
      {"every channel, CRLF", file_of(chans(1, 8), "\r\n"), every()},
      {"blank lines and Ctrl-Z after the last block", eight + "\n   \n\x1a\n", every()},
      {"a cut block after the last", eight + "CORRECTED\nsome\n", every()},
      {"some channels, the choice ending early", eight, choose({3, 5})},
      {"a channel not in the file", eight, choose({3, 77})},
      {"a block with no end line", file_of(no_end), every()},
      {"the last block without its end line", file_of(last_open), every()},
      {"the file cut short in a block", eight.substr(0, eight.find("/&  end of channel 6") - 30), every()},
      {"an end line without a line end", eight.substr(0, eight.size() - 1), every()},
      {"a header line that begins with /&", odd_header, every()},
      {"a station field that is no number", file_of(bad_station), every()},
      {"a block that is no record", file_of(not_record), every()},
      {"a channel twice", file_of(twice), every()},
      {"a channel file there before", eight, {all_channels(), {}, [](TestDisk& d) { d.put("chan005.v2", "mine"); }}},
      {"no end line by line 100000", file_of(long_block), every()},
      {"999 blocks", file_of(just_999), every()},
      {"a block of more than half the file", file_of(big_one), every()},
      {"too many blocks", file_of(many), every()},
      {"a read failure in a middle block",
       eight,
       {all_channels(), {}, [&](TestDisk& d) { d.how.fail_at = eight.find("/&  end of channel 5") - 100; }}},
      {"a read failure in a middle header",
       eight,
       {all_channels(), {}, [&](TestDisk& d) { d.how.fail_at = eight.find("/&  end of channel 5") + 40; }}},
      {"a write failure, a stop while workers read",
       eight,
       {all_channels(), DiskFault{DiskFault::Op::Write, Outcome::NoRoom, true, 2, 300}, {}}},
      {"a failed close", eight, {all_channels(), DiskFault{DiskFault::Op::Close, Outcome::Other, true, 4, 0}, {}}},
      {"a channel file that cannot be made",
       eight,
       {all_channels(), DiskFault{DiskFault::Op::Open, Outcome::NoPermission, true, 3, 0, true}, {}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Left one = split(k.record, k.setup, false);
    const Left side = split(k.record, k.setup, true);
    EXPECT_EQ(one.placed_reads, 0);
    EXPECT_GT(side.placed_reads, 0);  // the first look at least
    expect_same(one, side);
  }
}

TEST(SplitSideBySide, AFileRewrittenAfterTheFirstLookSplitsAsItIsRead) {
  // The first look finds the blocks of one version; the blocks are read from another, whose
  // blocks from the third on are longer or that ends sooner. Every channel file holds what was
  // read of the version read, as the one reader reading that version makes it.
  const std::string before = file_of(chans(1, 8));
  std::vector<Block> longer = chans(1, 8);
  for (Block& b : longer) b.data.push_back("    a line more of channel " + b.c2830);
  longer[0] = chans(1, 8)[0];
  longer[1] = chans(1, 8)[1];
  const std::string after[] = {file_of(longer), before.substr(0, before.size() / 2)};
  for (const std::string& now : after) {
    SplitSetup s{all_channels(), {}, [&](TestDisk& d) { d.how.rewritten = now; }};
    const Left side = split(before, s, true);
    const Left one = split(now, every(), false);
    expect_same(one, side);
  }
}

}  // namespace
}  // namespace tessaron
