// ctest labels: split
// A disk that fails one write, close or opening for writing while a record file of many channels
// is split: on worker threads, through windows small enough that several channel files are being
// filled at once, the split leaves what it leaves on one thread (screen, report, files, stop).
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/stop.h"
#include "run.h"
#include "splitter/split_file.h"
#include "splitter/splitter.h"
#include "support/fake_run.h"
#include "support/fault_disk.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::DiskFault;
using Op = DiskFault::Op;

constexpr std::int32_t kIn = 30, kChan = 31, kReport = 20;

struct Outcome {
  std::vector<std::string> screen, commands;
  std::vector<std::string> made;  // the channel files made, in the order made
  std::map<std::string, std::string> files;
  std::string stop = "<none>", shortfall;
};

// Splits every channel of record on a disk with the fault, with that many threads and windows.
Outcome split_with(const DiskFault& fault, unsigned threads, std::size_t window, const std::string& record) {
  testing::RunOn<testing::OneFaultDisk<MemoryDisk>> f;
  Outcome o;
  f.disk.fault = fault;
  f.disk.put("ST.V2", record, FileStamp{1993, 3, 5, 14, 7, 9});
  f.run.os.settings.threads = threads;
  f.run.splitter().split_state().window = window;
  f.run.runner = [&o](std::string_view command) {
    o.commands.emplace_back(command);
    return 0;
  };
  try {
    testing::designate_report(f.run, kReport);
    ChannelChoice all;
    all.all_channels = true;
    o.shortfall =
        split_file(f.run, "ST.V2", kIn, kChan, 0, f.run.splitter().split_state(), f.run.splitter().dating(), all);
  } catch (const Stop& s) {
    o.stop = s.text;
  }
  f.run.files.close_all();
  o.screen = f.con.lines;
  o.made = f.disk.made;
  for (const auto& [path, node] : f.disk.nodes)
    if (!node.dir) o.files[path] = node.data;
  return o;
}

TEST(SplitFileFaults, OneFailingOperationEndsTheSplitAlikeOnWorkersAndOnOneThread) {
  // Twelve channels of some 1.6 KB each: windows of 512 bytes, twelve of them in flight, hold
  // several blocks at once.
  std::vector<testing::Block> blocks;
  for (int c = 1; c <= 12; ++c) blocks.push_back(testing::chan_block(c, 40));
  const std::string record = testing::record_file(blocks);
  struct Case {
    const char* what;
    DiskFault fault;
    const char* line;  // a line the plain split shows
  } cases[] = {
      {"the disk fills in the fifth channel file",
       {Op::Write, tessaron::Outcome::NoRoom, true, 4, 700},
       "*Err writing channel file chan005.v2, I/O status 28; stop"},
      {"the second file may not grow at all",
       {Op::Write, tessaron::Outcome::TooLarge, true, 1, 0},
       "*Err writing channel file chan002.v2, I/O status 27; stop"},
      {"the seventh file's close fails",
       {Op::Close, tessaron::Outcome::Other, true, 6},
       "*Err writing channel file chan007.v2, I/O status 5; stop"},
      {"the last file's close fails",
       {Op::Close, tessaron::Outcome(tessaron::Outcome::Other, EDQUOT), true, 11},
       "*Err writing channel file chan012.v2, I/O status 122; stop"},
      {"the sixth file cannot be made",
       {Op::Open, tessaron::Outcome::NoPermission, true, 5, 0, true},
       "  with run-time error:    13"},
      {"the ninth file cannot be made ahead", {Op::Open, tessaron::Outcome::TooManyOpen, true, 8}, nullptr},
      {"the report loses its lines from its 150th byte on",
       {Op::Write, tessaron::Outcome::Other, false, 0, 150},
       "  File chan012.v2 being written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome plain = split_with(c.fault, 1, 512, record);
    if (c.line) {
      EXPECT_TRUE(testing::has_line(plain.screen, c.line));
    }
    // The workers take their turns differently from one split to the next.
    for (int k = 0; k < 3; ++k) {
      const Outcome threaded = split_with(testing::by_path(c.fault, plain.made), 4, 512, record);
      EXPECT_EQ(threaded.screen, plain.screen);
      EXPECT_EQ(threaded.commands, plain.commands);
      EXPECT_EQ(threaded.files, plain.files);
      EXPECT_EQ(threaded.stop, plain.stop);
      EXPECT_EQ(threaded.shortfall, plain.shortfall);
    }
  }
}

}  // namespace
}  // namespace tessaron
