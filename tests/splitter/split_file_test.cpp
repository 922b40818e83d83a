// ctest labels: split
#include "splitter/split_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/nextlu.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "splitter/splitter.h"
#include "support/channel_choices.h"
#include "support/failing_disk.h"
#include "support/fake_run.h"
#include "support/holding_disk.h"
#include "support/lines.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::FailingDisk;
using testing::stop_text;
using testing::tail_of;

constexpr std::int32_t kIn = 30, kChan = 31, kReport = 20;
constexpr FileStamp kRecorded{1993, 3, 5, 14, 7, 9};

using testing::Block;
using testing::record_file;
using testing::station_line;

// A block of station channel n as these tests use it: blank two-digit field, blank-padded
// three-digit field, two data lines and one naming the channel, and an end line with words.
Block chan(int n) {
  Block b;
  b.c67 = "  ";
  b.c2830 = right_field(n, 3);
  b.data = {"    0.0000    0.4978", "    0.9904    1.4766", "    channel " + std::to_string(n)};
  b.end = "/&  end of channel";
  return b;
}

std::string file_of(const std::vector<Block>& blocks, const char* eol = "\n") { return record_file(blocks, eol); }

std::string channel_file(const Block& b, const char* eol = "\n") { return testing::channel_file_of(b, eol); }

using testing::all_channels;
using testing::selected;

// A run set up for the splitter: the report Tessaron.log designated and open, a command runner
// that records what it is given, and record files put on the memory disk with a known date.
template <class TheDisk>
struct SplitRunOn {
  SplitRunOn() {
    testing::designate_report(r, kReport);
    r.runner = [this](std::string_view c) {
      commands.emplace_back(c);
      return 0;
    };
  }
  void put(const std::string& content, const char* name = "ABC.V2") { f.disk.put(name, content, kRecorded); }
  // Splits the record file with every channel wanted; the result is the split's, empty when
  // the file was split as asked.
  std::string split(std::string_view name = "ABC.V2", std::int32_t ktest = 0) {
    ChannelChoice c = all_channels();
    return split(c, name, ktest);
  }
  std::string split(ChannelChoice& c, std::string_view name = "ABC.V2", std::int32_t ktest = 0) {
    return split_file(r, name, kIn, kChan, ktest, r.splitter().split_state(), r.splitter().dating(), c);
  }
  // Closes the report and gives what it holds.
  std::string report() {
    r.files.close(kReport);
    return f.disk.content("Tessaron.log");
  }
  const std::vector<std::string>& screen() const { return f.screen(); }

  testing::RunOn<TheDisk> f;
  tessaron::Run& r = *f;
  std::vector<std::string> commands;
};

using SplitRun = SplitRunOn<MemoryDisk>;

class SplitFileTest : public ::testing::Test, protected SplitRun {};

TEST_F(SplitFileTest, AllChannelsOfAVolume2File) {
  const std::vector<Block> blocks = {chan(1), chan(2), chan(3)};
  put(file_of(blocks));
  EXPECT_EQ(split(), "");  // split as asked

  EXPECT_EQ(f.disk.content("chan001.v2"), channel_file(blocks[0]));
  EXPECT_EQ(f.disk.content("chan002.v2"), channel_file(blocks[1]));
  EXPECT_EQ(f.disk.content("chan003.v2"), channel_file(blocks[2]));
  EXPECT_EQ(report(), "       ABC.V2           03/05/93 14:07:08      3 single-channel files\n\n");
  const std::vector<std::string> expected = {
      "Read file ABC.V2      ",
      "  File chan001.v2 being written.",
      "  File chan002.v2 being written.",
      "  File chan003.v2 being written.",
  };
  EXPECT_EQ(f.screen(), expected);
  EXPECT_FALSE(r.files.is_open(kIn));
  EXPECT_FALSE(r.files.is_open(kChan));
}

TEST_F(SplitFileTest, VolumeWordAndStationChannelNameTheFile) {
  struct Case {
    const char* first;
    int vol;  // puts the station-channel line on line 8, 7, 8 or 9
    const char* c67;
    const char* c2830;
    const char* name;
  };
  const Case cases[] = {
      {"RAW ACCELEROGRAM", 0, "  ", " 33", "chan033.v0"},
      {"UNCORRECTED ACCELEROGRAM", 1, " 7", "   ", "chan007.v1"},
      {"corrected accelerogram", 2, "12", "  5", "chan005.v2"},
      {"Response spectra", 3, "  ", "999", "chan999.v3"},
      {"UNCORRECTED", 1, "  ", "  0", "chan000.v1"},
      {"CORRECTED", 2, "  ", "1 2", "chan012.v2"},  // blanks inside the field count as nothing
      {"CORRECTED", 2, "  ", " -1", "chan***.v2"},  // no room in three digits
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SplitRun g;
    Block b = chan(1);
    b.first = k.first;
    b.vol = k.vol;
    b.c67 = k.c67;
    b.c2830 = k.c2830;
    g.put(file_of({b}));
    g.split();
    // The header keeps its letter case as read.
    EXPECT_EQ(g.f.disk.content(k.name), channel_file(b));
  }
}

TEST_F(SplitFileTest, SelectiveSplitIsOnePassWithACursor) {
  // chan003 is written; chan001 stands before it and is then reported as not found.
  put(file_of({chan(1), chan(2), chan(3)}));
  ChannelChoice c = selected({3, 1});
  EXPECT_EQ(split(c), "channel 1 not found in ABC.V2");
  EXPECT_TRUE(f.disk.has("chan003.v2"));
  EXPECT_FALSE(f.disk.has("chan001.v2"));
  EXPECT_FALSE(f.disk.has("chan002.v2"));
  EXPECT_EQ(c.found, 1);
  EXPECT_EQ(c.wanted, 1);
  EXPECT_EQ(f.screen().back(), "*File searched, Station Channel  1 not found*");
  EXPECT_EQ(report(), "");  // no file line in selective mode
  EXPECT_FALSE(r.files.is_open(kIn));
}

// The run's splitter takes its two units when it is given the channel choice, before any record
// file, and starts the choice's cursor on the first channel asked for; the dating test is made
// by the first channel file it writes.
TEST_F(SplitFileTest, SplitterTakesItsUnitsAndStartsItsCursorWhenGivenTheChoice) {
  put(file_of({chan(1), chan(2), chan(3)}));
  ChannelChoice c;  // as the command words give it: the cursor not yet set
  c.requested[0] = 3;
  c.requested[1] = 1;
  c.n_requested = 2;
  Splitter& s = r.splitter();
  s.begin(r, c);
  EXPECT_EQ(nextlu(r), 16);  // 14 and 15 are the splitter's
  EXPECT_FALSE(s.dating_unavailable());
  EXPECT_EQ(s.split(r, "ABC.V2", 0), "channel 1 not found in ABC.V2");
  EXPECT_TRUE(f.disk.has("chan003.v2"));
  EXPECT_FALSE(f.disk.has("chan001.v2"));
  EXPECT_FALSE(r.files.is_open(14));
  EXPECT_TRUE(s.dating_unavailable());  // the recording runner made no help text
}

// The directory watches that keep the run's listings stay on through a record file that is not
// the run's last, whose successors make channel files of their own, and end after the last.
TEST_F(SplitFileTest, TheLastRecordFileEndsTheDirectoryWatches) {
  put(file_of({chan(1)}), "A.V2");
  put(file_of({chan(2)}), "B.V2");
  Splitter& s = r.splitter();
  ChannelChoice c = all_channels();
  s.begin(r, c);
  const int watch = f.disk.watch(".");
  ASSERT_GE(watch, 0);
  EXPECT_EQ(s.split(r, "A.V2", 0, false), "");
  EXPECT_EQ(f.disk.watch("."), watch) << "still watched";
  EXPECT_EQ(s.split(r, "B.V2", 0, true), "");
  EXPECT_EQ(f.disk.watch("."), -1) << "no more watches";
  EXPECT_TRUE(f.disk.has("chan001.v2"));
  EXPECT_TRUE(f.disk.has("chan002.v2"));
}

TEST_F(SplitFileTest, SelectiveSplitStopsReadingOnceAllAreFound) {
  // The third block would stop the run if it were read.
  Block bad = chan(3);
  bad.first = "NOT A RECORD";
  put(file_of({chan(1), chan(2), bad}));
  ChannelChoice c = selected({2});
  EXPECT_EQ(split(c), "");
  EXPECT_TRUE(f.disk.has("chan002.v2"));
  EXPECT_FALSE(f.disk.has("chan001.v2"));
  EXPECT_EQ(c.found, 1);
  EXPECT_FALSE(f.shown("*File searched, Station Channel  2 not found*"));
  EXPECT_FALSE(r.files.is_open(kIn));
}

TEST_F(SplitFileTest, LinesArePaddedCutAndTrimmed) {
  Block b = chan(1);
  b.first = "CORRECTED";  // short header line: written 80 wide
  b.data = {"    1.0000    2.0000      ", "", "      ", std::string(100, '9')};
  put(file_of({b}) + "\n");  // an empty line after the last end-of-channel line ends the file normally
  split();
  const std::string out = f.disk.content("chan001.v2");
  EXPECT_TRUE(out.starts_with(fixed("CORRECTED", 80) + "\n"));
  EXPECT_NE(out.find("\n    1.0000    2.0000\n\n\n" + std::string(80, '9') + "\n/&  end of channel\n"),
            std::string::npos);
  EXPECT_NE(report().find("      1 single-channel files"), std::string::npos);
}

// The record file's first line decides for every channel file: a later block whose lines end
// otherwise gives its channel file the same line end as the first.
TEST_F(SplitFileTest, ChannelFilesEndTheirLinesAsTheRecordFileDoes) {
  struct Case {
    const char* first;  // the first block's line end
    const char* later;  // the later blocks'
  } cases[] = {{"\r\n", "\r\n"}, {"\n", "\n"}, {"\n", "\r\n"}, {"\r\n", "\n"}};
  const std::vector<Block> later = {chan(2), testing::chan_block(3, 600)};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first[0] == '\r' ? "CRLF" : "LF") + " then " + (c.later[0] == '\r' ? "CRLF" : "LF"));
    SplitRun g;
    g.put(file_of({chan(1)}, c.first) + file_of(later, c.later));
    EXPECT_EQ(g.split(), "");
    EXPECT_EQ(g.f.disk.content("chan001.v2"), channel_file(chan(1), c.first));
    EXPECT_EQ(g.f.disk.content("chan002.v2"), channel_file(later[0], c.first));
    EXPECT_EQ(g.f.disk.content("chan003.v2"), channel_file(later[1], c.first));
  }
}

// "/&" ends a block only at the start of a line: inside a data line it is data, in a block that
// is written and in one that a run for another channel reads past, whether the line is looked
// at within a window or across the edge of one.
TEST_F(SplitFileTest, SlashAmpersandInsideALineEndsNoBlock) {
  Block inner = chan(1);
  inner.data.clear();
  // Before and after lines that the channel file takes changed (trailing blanks).
  for (int k = 0; k < 40; ++k)
    inner.data.insert(inner.data.end(),
                      {"    0.0000 /& 0.4978", "x/&", "    0.9904    1.4766   ", "    /& 1.4766", "    2.0/&"});
  const std::vector<Block> blocks = {inner, chan(2)};
  for (const auto& [all, window] : {std::pair{true, SplitState{}.window},
                                    {false, SplitState{}.window},
                                    {true, std::size_t{400}},
                                    {false, std::size_t{400}}}) {
    SCOPED_TRACE(::testing::Message() << (all ? "all channels" : "chan002") << ", windows of " << window);
    SplitRun g;
    g.r.splitter().split_state().window = window;
    g.put(file_of(blocks));
    ChannelChoice c = all ? all_channels() : selected({2});
    EXPECT_EQ(g.split(c), "");
    EXPECT_EQ(g.f.disk.content("chan002.v2"), channel_file(blocks[1]));
    EXPECT_EQ(g.f.disk.has("chan001.v2"), all);
    if (all) {
      EXPECT_EQ(g.f.disk.content("chan001.v2"), channel_file(inner));
      EXPECT_EQ(g.report(), "       ABC.V2           03/05/93 14:07:08      2 single-channel files\n\n");
    }
  }
}

// Failures that end this file only: the message, no file line, the run goes on.
TEST_F(SplitFileTest, UnreadableStartEndsTheFileOnly) {
  for (const std::string& content : {std::string(), testing::joined({"CORRECTED", "2", "3", "4", "5"})}) {
    SplitRun g;
    g.put(content);
    EXPECT_EQ(g.split(), "ABC.V2 not read");
    EXPECT_EQ(g.screen().back(), "Err reading input file");
    EXPECT_EQ(g.report(), "Err reading input file\n");
    EXPECT_FALSE(g.r.files.is_open(kIn));
  }
}

// Failures that end the run; the input is closed on the way out and what was written stays.
TEST_F(SplitFileTest, FailuresThatStopTheRun) {
  Block no_end = chan(2);
  no_end.end = "";
  Block not_molv = chan(2);
  not_molv.first = "ACCELEROGRAM, CORRECTED";
  Block bad_two = chan(2);
  bad_two.c2830 = "   ";
  bad_two.c67 = "x7";
  Block bad_three = chan(2);
  bad_three.c2830 = "1.5";
  Block bad_both = chan(2);  // the three-digit field is the number: it is the one named
  bad_both.c67 = "x7";
  bad_both.c2830 = "1.5";
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    const char* stop;
    std::vector<std::string> tail;  // last screen lines
  };
  const Case cases[] = {
      {"no end-of-channel line",
       {chan(1), no_end},
       kDefaultStopText,
       {"End-of-chn flag not found.", "*Channel file chan002.v2 is incomplete"}},
      {"not a record file", {chan(1), not_molv}, "Err - input file not a MOLV v0, v1, v2 or v3 file", {}},
      {"two-digit field",
       {chan(1), bad_two},
       " ",
       {"*Err in ABC.V2, header line 8: station-channel field \"x7\" is not a number", "*Terminating*"}},
      {"three-digit field",
       {chan(1), bad_three},
       " ",
       {"*Err in ABC.V2, header line 8: station-channel field \"1.5\" is not a number", "*Terminating*"}},
      {"both fields",
       {chan(1), bad_both},
       " ",
       {"*Err in ABC.V2, header line 8: station-channel field \"1.5\" is not a number", "*Terminating*"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SplitRun g;
    g.put(file_of(k.blocks));
    EXPECT_EQ(stop_text([&] { g.split(); }), k.stop);
    EXPECT_FALSE(g.r.files.is_open(kIn));
    EXPECT_FALSE(g.r.files.is_open(kChan));
    EXPECT_EQ(tail_of(g.screen(), k.tail.size()), k.tail);
    EXPECT_EQ(g.f.disk.content("chan001.v2"), channel_file(k.blocks[0]));
    // The report ends with the same lines and the stop's own words (a fatal report's stop text
    // of one blank excepted, which "*Terminating*" has said already).
    std::vector<std::string> end = k.tail;
    if (std::string(k.stop) != " ") end.emplace_back(k.stop);
    EXPECT_EQ(tail_of(testing::lines_of(g.report()), end.size()), end);
  }
  // The block without its end is left as far as it was written.
  SplitRun g;
  g.put(file_of({no_end}));
  stop_text([&] { g.split(); });
  EXPECT_EQ(g.f.disk.content("chan002.v2"), channel_file(no_end));
}

TEST_F(SplitFileTest, MissingRecordFileStopsInTheOpener) {
  EXPECT_EQ(stop_text([&] { split("NOPE.V2"); }), "Terminating in Opnfil on OpenErr");
  EXPECT_EQ(f.screen().front(), "Read file NOPE.V2     ");
  EXPECT_TRUE(f.shown("Opnfil: File to be opened not found: NOPE.V2"));
  EXPECT_FALSE(r.files.is_open(kIn));
}

TEST_F(SplitFileTest, ExistingChannelFileStopsTheRun) {
  put(file_of({chan(1), chan(2)}));
  f.disk.put("CHAN002.V2", "older\n");
  EXPECT_EQ(stop_text([&] { split(); }), " ");
  EXPECT_EQ(f.disk.content("CHAN002.V2"), "older\n");
  EXPECT_TRUE(f.disk.has("chan001.v2"));
  EXPECT_EQ(report(), "File chan002.v2 already exists, stop\n*Terminating*\n");
  EXPECT_FALSE(r.files.is_open(kIn));
}

TEST_F(SplitFileTest, FullDiskStopsTheRunNamingTheChannelFile) {
  // A block larger than the file layer's buffer fails while it is written, a small one when it
  // is closed.
  Block big = chan(1);
  for (int i = 0; i < 4000; ++i) big.data.push_back("    1.2345    2.3456    3.4567    4.5678    5.6789    6.7890");
  for (const Block& b : {big, chan(1)}) {
    SCOPED_TRACE(b.data.size());
    SplitRun g;
    const std::string content = file_of({b, chan(2)});
    g.put(content);
    g.f.disk.capacity = static_cast<long long>(content.size()) + 300;
    EXPECT_EQ(stop_text([&] { g.split(); }), " ");
    // The report shares the full disk: the router says once that it cannot write it.
    const std::vector<std::string> tail = {"*Err writing channel file chan001.v2, I/O status 28; stop",
                                           "*Mesag: Err writing output file, iostat=         28", "*Terminating*"};
    EXPECT_EQ(tail_of(g.screen(), 3), tail);
    EXPECT_FALSE(g.f.disk.has("chan002.v2"));
    EXPECT_FALSE(g.r.files.is_open(kIn));
    EXPECT_FALSE(g.r.files.is_open(kChan));
  }
}

TEST(SplitFileReadErrorTest, ReadFailures) {
  const std::string one = file_of({chan(1)});
  struct Case {
    const char* what;
    std::size_t fail_after;
    bool stops;
    std::vector<std::string> lines;  // the last screen lines, which the report holds as well
  };
  const Case cases[] = {
      {"in the first header", 20, false, {"Err reading input file"}},
      {"in a later header", one.size() + 20, false, {"Err reading input file"}},
      // Line 12 of the first block is its second data line; the channel file is cut short there.
      {"in a data line",
       one.find("    0.9904") + 3,
       true,
       {"Read err at line    12", "*Channel file chan001.v2 is incomplete"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SplitRunOn<FailingDisk> g;
    g.put(file_of({chan(1), chan(2)}));
    g.f.disk.fail_after = k.fail_after;
    std::vector<std::string> report = k.lines;
    if (k.stops) {
      EXPECT_EQ(stop_text([&] { g.split(); }), kDefaultStopText);
      report.emplace_back(kDefaultStopText);  // the report ends with the stop's words
    } else {
      // The file ends; the run goes on, told that this file was not split.
      EXPECT_EQ(g.split(), "ABC.V2 not read");
    }
    EXPECT_EQ(tail_of(g.screen(), k.lines.size()), k.lines);
    EXPECT_FALSE(g.r.files.is_open(kIn));
    EXPECT_EQ(g.report(), testing::joined(report));  // and no file line
  }
}

TEST_F(SplitFileTest, TraceLinesAtTraceLevelOne) {
  Block b = chan(7);
  for (int i = 14; i <= 47; ++i) b.data.push_back("data line " + std::to_string(i));
  put(file_of({b}));
  split("ABC.V2", 1);
  const std::string trace = "iVol,StaChn=          2           7 Txthdr(iline)=" + fixed(station_line("  ", "  7"), 80);
  // Each trace line is one screen line, the 80 characters of the header or data line whole.
  EXPECT_TRUE(f.shown(trace)) << trace;
  EXPECT_TRUE(f.shown(fixed("data line 41", 80)));
}

TEST_F(SplitFileTest, BoundsOnLinesAndBlocks) {
  // A block ends by its line 100000; a file holds at most 999 blocks. Reaching either bound stops
  // the run with words that name the record file and the bound, never a block cut or lost.
  Block longest = chan(1);
  longest.data.assign(100000 - 11, "1");  // with the end-of-channel line as line 100000
  Block too_long = longest;
  too_long.data.push_back("1");
  too_long.end = "";
  std::vector<Block> most;
  for (int n = 1; n <= 999; ++n) most.push_back(chan(n));
  std::vector<Block> too_many = most;
  too_many.push_back(chan(1000));
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    std::vector<std::string> tail;  // the last screen lines, in the report as well; empty: no stop
    std::string last_channel;       // the last channel file written, complete unless the run stopped
  };
  const Case cases[] = {
      {"line 100000 ends the block", {longest, chan(2)}, {}, "chan002.v2"},
      {"no end by line 100000",
       {too_long, chan(2)},
       {"*Err in MANY.V2: block 1 has no end-of-channel line within 100000 lines",
        "*Channel file chan001.v2 is incomplete", kDefaultStopText},
       "chan001.v2"},
      {"999 blocks", most, {}, "chan999.v2"},
      {"1000 blocks", too_many, {"*Err in MANY.V2: more than 999 channel blocks; stop", "*Terminating*"}, "chan999.v2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SplitRun g;
    g.put(file_of(k.blocks), "MANY.V2");
    std::string end;  // what the report ends with
    if (k.tail.empty()) {
      EXPECT_EQ(g.split("MANY.V2"), "");
      EXPECT_EQ(g.f.disk.content(k.last_channel), channel_file(k.blocks.back()));
      end = "       MANY.V2          03/05/93 14:07:08    " + right_field(static_cast<long long>(k.blocks.size()), 3) +
            " single-channel files\n\n";
    } else {
      stop_text([&] { g.split("MANY.V2"); });
      std::vector<std::string> screen = g.screen();
      if (k.tail.back() == kDefaultStopText) screen.emplace_back(kDefaultStopText);  // shown by the frame
      EXPECT_EQ(tail_of(screen, k.tail.size()), k.tail);
      EXPECT_TRUE(g.f.disk.has(k.last_channel));
      // Nothing after the bound is split: not the rest of a long block, nor a 1000th block.
      if (k.blocks.size() == 2) {
        EXPECT_FALSE(g.f.disk.has("chan002.v2"));
      }
      EXPECT_FALSE(g.f.disk.has("chan***.v2"));
      end = testing::joined(k.tail);
    }
    EXPECT_FALSE(g.r.files.is_open(kIn));
    const std::string log = g.report();
    ASSERT_GE(log.size(), end.size()) << log;
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
  }
}

TEST_F(SplitFileTest, WhatFollowsTheLastBlock) {
  // Blank lines after the last end-of-channel line are nothing; lines with text there, fewer
  // than a header, are a block cut short: the file's line is still written, and the result says
  // that the file was not split in full.
  struct Case {
    const char* what;
    std::vector<std::string> after;
    std::vector<std::int32_t> chans;  // requested channels; empty for all
    std::string result;
    std::vector<std::string> tail;  // the last screen lines
  };
  const std::string fine = "  File chan002.v2 being written.";
  const Case cases[] = {
      {"nothing", {}, {}, "", {fine}},
      {"blank lines", {"", "   ", ""}, {}, "", {fine}},
      {"three lines of a header",
       {"CORRECTED ACCELEROGRAM", "header line 2", ""},
       {},
       "ABC.V2 ends in a cut block",
       {fine, "*File ABC.V2 ends in 3 line(s) that make no whole channel block"}},
      {"a channel asked for that is not there",
       {"CORRECTED"},
       {2, 5},
       "channel 5 not found in ABC.V2",
       {fine, "*File ABC.V2 ends in 1 line(s) that make no whole channel block",
        "*File searched, Station Channel  5 not found*"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SplitRun g;
    g.put(file_of({chan(1), chan(2)}) + testing::joined(k.after));
    ChannelChoice c = k.chans.empty() ? all_channels() : selected(k.chans);
    EXPECT_EQ(g.split(c), k.result);
    EXPECT_EQ(tail_of(g.screen(), k.tail.size()), k.tail);
    EXPECT_EQ(g.f.disk.content("chan002.v2"), channel_file(chan(2)));
    const bool file_line = g.report().find("  2 single-channel files") != std::string::npos;
    EXPECT_EQ(file_line, k.chans.empty());
  }
}

TEST_F(SplitFileTest, ChannelFilesCarryTheRecordFilesDate) {
  // The real interpreter answers the availability test, which is made once for the run.
  r.runner = [this](std::string_view c) {
    commands.emplace_back(c);
    return r.interpreter.run(c);
  };
  put(file_of({chan(1), chan(2), chan(3)}));
  split();
  int tests = 0;
  for (const std::string& cmd : commands) tests += cmd == "fd /? >txt_from.fd";
  EXPECT_EQ(tests, 1);
  EXPECT_TRUE(r.splitter().dating().dating);
  for (const char* name : {"chan001.v2", "chan002.v2", "chan003.v2"}) {
    const FileStamp s = f.disk.stat(name).mtime;
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second}),
              (std::vector<int>{1993, 3, 5, 14, 7, 8}))
        << name;
  }
}

}  // namespace
}  // namespace tessaron

namespace tessaron {
namespace {

// Below 64 MB of room on the disk the channel files are written one at a time, so that a full
// disk fills at the byte it would if they were written one after the other: a channel file is
// made only once the one before it is complete, even while that one's writes are slow to go
// through. With room to spare the next files are made by the workers that fill them, while the
// first is still being written or after.
TEST(SplitFileTightRoom, ChannelFilesAreWrittenOneAtATimeOnANearlyFullDisk) {
  struct Case {
    std::uint64_t room;
    bool one_at_a_time;
  } cases[] = {{std::uint64_t{64} << 20, false}, {(std::uint64_t{64} << 20) - 1, true}, {1 << 20, true}};
  const std::vector<Block> blocks = {chan(1), chan(2), chan(3)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    SplitRunOn<testing::HoldingDisk> s;
    s.r.os.settings.threads = 4;                // the channel files are written on workers,
    s.r.splitter().split_state().window = 512;  // as they are for a file of more than a window
    s.f.disk.room_left = c.room;
    s.put(file_of(blocks));
    EXPECT_EQ(s.split(), "");
    if (c.one_at_a_time) {
      const std::vector<testing::HoldingDisk::Made>& made = s.f.disk.made;
      ASSERT_EQ(made.size(), 2u);
      EXPECT_EQ(made[0].path, "chan002.v2");
      EXPECT_TRUE(made[0].held_complete);
      EXPECT_TRUE(made[1].held_complete);
    }
    for (std::size_t k = 0; k < blocks.size(); ++k)
      EXPECT_EQ(s.f.disk.content("chan00" + std::to_string(k + 1) + ".v2"), channel_file(blocks[k]));
  }
}

}  // namespace
}  // namespace tessaron

namespace tessaron {
namespace {

// An in-memory disk that says it has so much room left, and counts how often it is asked.
struct RoomCountingDisk : MemoryDisk {
  std::uint64_t room_left = 0;
  int readings = 0;
  std::uint64_t room(const std::string&) override {
    ++readings;
    return room_left;
  }
};

// Each channel file made while earlier ones are still in flight asks whether the disk is close
// to full. Where the last reading leaves a thin margin above the 64 MB (a disk that someone else
// may be filling), the room is read again at every such file; only a margin far wider than all
// the split can write lets one reading serve the whole split.
TEST(SplitFileTightRoom, TheRoomIsReadAgainWhileItsMarginIsThin) {
  struct Case {
    std::uint64_t room;
    int readings;
  } cases[] = {{(std::uint64_t{64} << 20) - 1, 3}, {std::uint64_t{100} << 20, 3}, {std::uint64_t{1} << 40, 1}};
  const std::vector<Block> blocks = {chan(1), chan(2), chan(3), chan(4)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    SplitRunOn<RoomCountingDisk> s;  // a file of one window: its files are all made before any is closed
    s.f.disk.room_left = c.room;
    s.put(file_of(blocks));
    EXPECT_EQ(s.split(), "");
    EXPECT_EQ(s.f.disk.readings, c.readings);
    for (std::size_t k = 0; k < blocks.size(); ++k)
      EXPECT_EQ(s.f.disk.content("chan00" + std::to_string(k + 1) + ".v2"), channel_file(blocks[k]));
  }
}

}  // namespace
}  // namespace tessaron
