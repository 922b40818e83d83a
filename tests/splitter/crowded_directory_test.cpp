// ctest labels: split
// Whole runs in a directory of many other names, on the in-memory disk: the run reads the
// directory's names only where a name it is given must be found under another letter case (or
// a pattern must be matched), never for the files it makes and writes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "run_program.h"
#include "splitter/run_driver.h"
#include "support/counting_looks.h"
#include "support/counting_reads.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/record_file.h"
#include "support/split_path.h"

namespace tessaron {
namespace {

TEST(CrowdedDirectory, ARunReadsTheNamesOnlyToFindANameGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int reads;
  } cases[] = {
      {"the record file named as on the disk", {"st.v2"}, 0},
      {"the record file named in another letter case", {"ST.V2"}, 1},
      {"a pattern", {"*.V2"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CountingReads<MemoryDisk> disk;
    for (int i = 0; i < 400; ++i) disk.put("other" + std::to_string(i) + ".dat", "x\n");
    disk.put("st.v2", testing::station({1, 2, 3}), FileStamp{1993, 3, 5, 14, 7, 9});
    FakeConsole con;
    FakeClock clock;
    Platform p{disk, disk, con, clock, testing::split_settings(), {"tessaron"}, ""};
    p.args.insert(p.args.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(run_program(p, [](tessaron::Run& r) { run_tessaron(r); }), 0);
    EXPECT_EQ(disk.reads, c.reads);
    for (const char* f : {"chan001.v2", "chan002.v2", "chan003.v2", "Tessaron.log"}) EXPECT_TRUE(disk.has(f)) << f;
    for (const char* f : {"SplitWas.bad", "txt_from.fd", "sysCalls.log", "mesg2log.err"})
      EXPECT_FALSE(disk.has(f)) << f;
    EXPECT_TRUE(testing::has_line(con.lines, "  File chan003.v2 being written.")) << testing::joined(con.lines, "\n");
  }
}

// A small station alone in a directory that no watch keeps, as on ext4: the looks at the
// directory (its version, or whether it is one) that a run makes, named and by a pattern: a
// pattern's directory is looked at once, by its listing, which right after the command's output
// file is made takes the version that making left; a file opened for appending, or tested for
// and then opened, is looked up once.
TEST(CrowdedDirectory, ASmallStationsRunLooksAtItsDirectoryOnlyWhereItsStepsNeed) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int looks;  // at most
  } cases[] = {
      {"the record file named", {"st.v2"}, 18},
      {"a pattern", {"*.v2"}, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CountingLooks<MemoryDisk> disk;
    disk.watchable = false;
    disk.put("st.v2", testing::station({1, 2, 3}), FileStamp{1993, 3, 5, 14, 7, 9});
    disk.reset();
    FakeConsole con;
    FakeClock clock;
    Platform p{disk, disk, con, clock, testing::split_settings(), {"tessaron"}, ""};
    p.args.insert(p.args.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(run_program(p, [](tessaron::Run& r) { run_tessaron(r); }), 0);
    EXPECT_FALSE(disk.has("SplitWas.bad"));
    int looks = 0;
    for (const char* d : {".", ""}) looks += disk.at[d] + disk.versions[d];
    EXPECT_LE(looks, c.looks);
  }
}

}  // namespace
}  // namespace tessaron
