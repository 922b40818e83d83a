// ctest labels: split
// A split that did not do all it was asked says so in one line on standard error, naming each
// record file and why; a complete run, and a word that only answers, write nothing there. The
// screen and the report keep their lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/lines.h"
#include "support/memory_disk.h"
#include "support/process_on.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::Block;
using testing::chan_block;
using testing::record_file;
using testing::station;

// A record file whose block of channel `cut` has no end-of-channel line.
std::string without_end_line(const std::vector<int>& chans, int cut) {
  std::vector<Block> blocks;
  for (int c : chans) {
    blocks.push_back(chan_block(c));
    if (c == cut) blocks.back().end.clear();
  }
  return record_file(blocks);
}

TEST(FailureLine, NamesWhatWasNotDoneOnStandardError) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> words;
    std::vector<std::string> errors;  // standard error
  };
  const std::string whole = station({1, 2});
  const std::string cut_tail = station({3}) + "only a line\n";
  const Case cases[] = {
      {"a complete run", {{"st.v2", whole}}, {"st.v2"}, {}},
      {"a complete pattern run", {{"a.v2", station({1})}, {"b.v2", station({2})}}, {"*.v2"}, {}},
      {"a block without its end line",
       {{"st.v2", without_end_line({1, 2}, 2)}},
       {"st.v2"},
       {"tessaron: st.v2: End-of-chn flag not found. (chan002.v2 incomplete)"}},
      {"a channel file that exists",
       {{"st.v2", whole}, {"chan001.v2", "mine\n"}},
       {"st.v2"},
       {"tessaron: st.v2: File chan001.v2 already exists, stop"}},
      {"a requested channel not found",
       {{"st.v2", whole}},
       {"st.v2", "chan005"},
       {"tessaron: not split in full: channel 5 not found in st.v2"}},
      {"two files not split in full",
       {{"a.v2", cut_tail}, {"b.v2", ""}, {"c.v2", whole}},
       {"*.v2"},
       {"tessaron: not split in full: a.v2 ends in a cut block; b.v2 not read"}},
      {"a stop after a file not split in full, before another",
       {{"a.v2", cut_tail}, {"b.v2", without_end_line({4}, 4)}, {"c.v2", whole}},
       {"a.v2", "b.v2", "c.v2"},
       {"tessaron: b.v2: End-of-chn flag not found. (chan004.v2 incomplete); before it not split in full: a.v2 ends "
        "in a cut block; 1 record file not reached"}},
      {"a record file that is missing", {}, {"st.v2"}, {"tessaron: Stop, file not found: st.v2"}},
      {"a bad word", {{"st.v2", whole}}, {"st.v2", "chanxyz"}, {"tessaron: Stop, bad chan nmbr:chanxyz"}},
      {"no words", {}, {}, {"tessaron: no record file named"}},
      {"a listing", {{"st.v2", whole}}, {"--list", "st.v2"}, {}},
      {"the help", {}, {"--help"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    for (const auto& [name, text] : c.files) disk.put(name, text);
    const testing::Outcome o = testing::process_on(disk, disk, c.words);
    EXPECT_EQ(o.errors, c.errors) << testing::joined(o.screen);
    // The screen and the report hold nothing of it.
    if (!c.errors.empty()) {
      EXPECT_FALSE(testing::has_text(o.screen, c.errors.front()));
      EXPECT_FALSE(testing::has_text(testing::lines_of(disk.content("Tessaron.log")), "tessaron: "));
    }
  }
}

}  // namespace
}  // namespace tessaron
