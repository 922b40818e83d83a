// ctest labels: split
// The tidying at the end of a run, on the in-memory disk with another process beside the run:
// the call log is removed only as the very file the run wrote into and examined, unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "run_program.h"
#include "splitter/run_driver.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/record_file.h"
#include "support/split_path.h"

namespace tessaron {
namespace {

using testing::station;

// The memory disk, with another process that acts right after the run has opened a file to read
// it (and so has taken what it reads).
class BesideDisk : public MemoryDisk {
 public:
  std::function<void(BesideDisk&, const std::string&)> opened;
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override {
    std::unique_ptr<ReadStream> in = MemoryDisk::open_read(path, err);
    if (in && opened) opened(*this, norm(path));
    return in;
  }
  // Adds a line at the end of a file, as another process's append does.
  void append(const std::string& path, const std::string& line) {
    Outcome err;
    std::unique_ptr<WriteStream> w = MemoryDisk::open_write(path, true, err);
    ASSERT_TRUE(w);
    w->write(line.data(), line.size());
    w->close();
  }
};

std::vector<std::string> run_on(MemoryDisk& disk, const std::vector<std::string>& words) {
  FakeConsole con;
  FakeClock clock;
  clock.step_hund = 50;
  Platform p{disk, disk, con, clock, testing::split_settings(), {"tessaron"}, ""};
  p.args.insert(p.args.end(), words.begin(), words.end());
  EXPECT_EQ(run_program(p, [](Run& r) { run_tessaron(r); }), 0);
  return con.lines;
}

const std::string kOwnLine = "At 09:05:07 03/14/97, dos:[dir /b /on *.v9 >dir_fil$.14]\n";

TEST(Tidying, KeepsACallLogThatIsNoLongerTheFileExamined) {
  struct Case {
    std::string what;
    std::string before;  // the call log an earlier run left ("" for none)
    std::function<void(BesideDisk&, const std::string&)> other;
    std::string theirs;  // what the call log must still hold at the end
  } cases[] = {
      {"a line another process adds right after the tidying read the call log", kOwnLine,
       [](BesideDisk& d, const std::string& p) {
         if (p == "sysCalls.log") d.append(p, "theirs\n");
       },
       "theirs\n"},
      {"the same, in a call log the run made", "",
       [](BesideDisk& d, const std::string& p) {
         if (p == "sysCalls.log") d.append(p, "theirs\n");
       },
       "theirs\n"},
      // Another file in the place of the one the run wrote into, although it holds nothing but
      // lines of the call log's shape, is not the run's to remove.
      {"another file put in the call log's place during the split", "",
       [](BesideDisk& d, const std::string& p) {
         if (p == "a.v2") d.put("sysCalls.log", kOwnLine);
       },
       kOwnLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BesideDisk disk;
    disk.now = FileStamp{1997, 7, 1, 8, 0, 0};
    disk.put("a.v2", station({1}), FileStamp{1993, 3, 5, 14, 7, 9});
    if (!c.before.empty()) disk.put("sysCalls.log", c.before);
    disk.opened = c.other;
    const std::vector<std::string> screen = run_on(disk, {"*.v2"});
    ASSERT_TRUE(disk.has("chan001.v2")) << testing::joined(screen);
    EXPECT_TRUE(disk.has("sysCalls.log") && disk.content("sysCalls.log").ends_with(c.theirs))
        << disk.content("sysCalls.log");
    EXPECT_FALSE(disk.has("SplitWas.bad"));
  }
}

}  // namespace
}  // namespace tessaron
