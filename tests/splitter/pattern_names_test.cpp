// ctest labels: split
// The record files a pattern stands for: every name it matches is split, and --list takes the
// same names; a name that cannot stand on a line is passed over in words, by every way of naming
// record files, and the marker stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_disk.h"
#include "support/disk_files.h"
#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/process_on.h"
#include "support/record_file.h"
#include "support/scratch_dir.h"

namespace tessaron {
namespace {

namespace fs = std::filesystem;
using testing::has_line;
using testing::Lines;
using testing::station;

using testing::Outcome;
using testing::process_on;

// The channel files that the rows of a listing name.
std::set<std::string> listed_channels(const Lines& screen) {
  static const std::regex row(",(chan[0-9]{3}\\.v2),");
  std::set<std::string> out;
  std::smatch m;
  for (const std::string& l : screen)
    if (std::regex_search(l, m, row)) out.insert(m[1]);
  return out;
}

std::set<std::string> chans(std::initializer_list<int> numbers) {
  std::set<std::string> out;
  for (int n : numbers) out.insert("chan00" + std::to_string(n) + ".v2");
  return out;
}

TEST(PatternNames, ASplitAndAListingTakeEveryNameThePatternMatches) {
  // Each record file holds one channel of its own, so the channel files made tell which were split.
  const std::vector<std::pair<std::string, int>> files = {
      {"a.v2", 1},         {"ANNULLED.v2", 2}, {"NULL.v2", 3}, {"abcdefghiNUL.v2", 4},
      {"        x.v2", 5}, {".hidden.v2", 6},  {"y.v2 ", 7},
  };
  const std::string blank_end = "*Passed over, a blank at the end of the name: \"y.v2 \"";
  struct Case {
    const char* pattern;
    std::set<std::string> split;
    int status;               // 1: the marker stays
    std::string passed_over;  // the message, on the screen and in the report
  } cases[] = {
      {"*.v2", chans({1, 2, 3, 4, 5}), 0, ""},
      {".*.v2", chans({6}), 0, ""},  // a pattern that begins with "." takes the hidden names
      {"?hidden.v2", {}, 1, ""},     // which "?" does not
      {"*", chans({1, 2, 3, 4, 5}), 1, blank_end},
      {"y*", {}, 1, blank_end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    testing::ScratchDir dir;
    for (const auto& [name, chan] : files) testing::write(name, station({chan}));
    RealDisk disk;
    RealDirWatcher dirs;
    const Outcome list = process_on(disk, dirs, {"--list=csv", c.pattern});
    const Outcome split = process_on(disk, dirs, {c.pattern});
    EXPECT_EQ(testing::channel_files_in(dir.path()), c.split) << testing::joined(split.screen);
    EXPECT_EQ(listed_channels(list.screen), c.split) << testing::joined(list.screen);
    EXPECT_EQ(split.status, c.status);
    EXPECT_EQ(fs::exists("SplitWas.bad"), c.status == 1);
    EXPECT_EQ(list.status, c.split.empty() && c.passed_over.empty() ? 2 : c.status);
    if (!c.passed_over.empty()) {
      EXPECT_TRUE(has_line(split.screen, c.passed_over)) << testing::joined(split.screen);
      EXPECT_TRUE(has_line(testing::lines_of(testing::slurp("Tessaron.log")), c.passed_over));
      EXPECT_TRUE(has_line(list.errors, c.passed_over)) << testing::joined(list.screen);
    }
  }
}

TEST(PatternNames, ANameHoldingAControlCharacterIsPassedOverByEveryWayOfNamingIt) {
  struct Name {
    const char* what;
    std::string name, shown;
  } names[] = {
      {"DEL", "st\x7f.v2", "st?.v2"},
      {"an escape", "st\x1b.v2", "st?.v2"},  // which would move a terminal's cursor
      {"a tab", "st\t.v2", "st?.v2"},
      {"a CR at the end", "st\r", "st?"},
  };
  struct Way {
    const char* what;
    std::vector<std::string> words;  // "<odd>" stands for the name
    bool split;                      // a split (else a listing)
    std::set<std::string> listed;    // the channels of the files listed
  } ways[] = {
      {"a pattern", {"st*"}, true, {}},
      {"the first word", {"<odd>", "st1.v2"}, true, {}},
      {"a later word", {"st1.v2", "<odd>"}, true, {}},
      {"a listing's pattern", {"--list=csv", "st*"}, false, chans({2, 4})},
      {"a listing's word", {"--list=csv", "<odd>", "st1.v2"}, false, chans({4})},
  };
  for (const Name& n : names) {
    for (const Way& w : ways) {
      SCOPED_TRACE(std::string(n.what) + " by " + w.what);
      MemoryDisk disk;
      disk.put(n.name, station({1}));
      disk.put("st", station({2}));  // what the name's first part would read back as
      disk.put("st1.v2", station({4}));
      std::vector<std::string> words = w.words;
      for (std::string& word : words)
        if (word == "<odd>") word = n.name;
      const Outcome o = process_on(disk, disk, words);
      const std::string said = "*Passed over, a control character in the name: " + n.shown;
      // A listing says it on standard error, where its rows stay clean of it.
      EXPECT_TRUE(has_line(w.split ? o.screen : o.errors, said)) << testing::joined(o.screen);
      EXPECT_EQ(o.status, 1);
      if (w.split) {
        EXPECT_TRUE(disk.has("chan004.v2"));
        EXPECT_FALSE(disk.has("chan001.v2")) << "the odd name was split";
        EXPECT_TRUE(disk.has("SplitWas.bad"));
        EXPECT_TRUE(has_line(testing::lines_of(disk.content("Tessaron.log")), said));
      } else {
        EXPECT_EQ(listed_channels(o.screen), w.listed);
      }
    }
  }
}

}  // namespace
}  // namespace tessaron
