// ctest labels: split
// A name typed in a letter case of no file but matching several: the run says which one it
// takes, on the screen and in the report, and --list among its diagnostics; the choice is the
// one every lookup of the name makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/process_on.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::station;

TEST(LetterCaseLine, ANameMatchingSeveralFilesByLetterCaseSaysWhichIsTaken) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // file k holds channel k + 1
    std::vector<std::string> words;
    std::string said;  // empty: no such line
    const char* made;  // the channel file of the file taken
  } cases[] = {
      {"two variants",
       {"a.v2", "A.V2"},
       {"A.v2"},
       "A.v2 matches A.V2 and a.v2 by letter case; A.V2 is read",
       "chan002.v2"},
      {"three, as a later word",
       {"a.v2", "A.V2", "a.V2", "b.v2"},
       {"b.v2", "A.v2"},
       "A.v2 matches A.V2, a.V2 and a.v2 by letter case; A.V2 is read",
       "chan002.v2"},
      {"in another directory",
       {"d/a.v2", "d/A.V2"},
       {"d/A.v2"},
       "d/A.v2 matches A.V2 and a.v2 by letter case; A.V2 is read",
       "chan002.v2"},
      {"the exact name", {"a.v2", "A.V2"}, {"a.v2"}, "", "chan001.v2"},
      {"one variant", {"a.v2"}, {"A.v2"}, "", "chan001.v2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    for (std::size_t k = 0; k < c.files.size(); ++k) disk.put(c.files[k], station({static_cast<int>(k) + 1}));
    const testing::Outcome o = testing::process_on(disk, disk, c.words);
    EXPECT_EQ(o.status, 0) << testing::joined(o.screen);
    EXPECT_TRUE(disk.has(c.made));
    const std::vector<std::string> report = testing::lines_of(disk.content("Tessaron.log"));
    const auto ours = [](const std::vector<std::string>& lines) {
      return std::count_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find(" by letter case; ") != std::string::npos; });
    };
    if (c.said.empty()) {
      EXPECT_EQ(ours(o.screen), 0) << testing::joined(o.screen);
      EXPECT_EQ(ours(report), 0);
      continue;
    }
    EXPECT_EQ(ours(o.screen), 1) << testing::joined(o.screen);
    EXPECT_TRUE(testing::has_line(o.screen, c.said)) << testing::joined(o.screen);
    EXPECT_EQ(ours(report), 1);
    EXPECT_TRUE(testing::has_line(report, c.said));

    MemoryDisk listed;
    for (std::size_t k = 0; k < c.files.size(); ++k) listed.put(c.files[k], station({static_cast<int>(k) + 1}));
    const testing::Outcome l = testing::process_on(listed, listed, {"--list=csv", c.words.back()});
    EXPECT_EQ(l.status, 0);
    EXPECT_TRUE(testing::has_line(l.errors, c.said)) << testing::joined(l.screen);
    EXPECT_TRUE(testing::has_text(l.screen, std::string(",") + c.made + ",")) << testing::joined(l.screen);
  }
}

}  // namespace
}  // namespace tessaron
