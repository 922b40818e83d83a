#include "splitter/split_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/text.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::FakeRun;
using testing::stop_text;

constexpr std::int32_t kIn = 30, kChan = 31, kReport = 20;
constexpr FileStamp kRecorded{1993, 3, 5, 14, 7, 9};

// A station-channel line: the two-digit field in columns 6-7, the three-digit one in 28-30.
std::string station_line(std::string_view c67, std::string_view c2830) {
  return "Sta. " + std::string(c67) + " Example Stn.       " + std::string(c2830) + "  Orientation: Up";
}

struct Block {
  std::string first = "CORRECTED ACCELEROGRAM";
  int vol = 2;
  std::string c67 = "  ";
  std::string c2830 = "  1";
  std::vector<std::string> data = {"    0.0000    0.4978", "    0.9904    1.4766"};
  std::string end = "/&  end of channel";
};

// The block's lines, its station-channel line where the volume puts it.
std::vector<std::string> lines_of(const Block& b) {
  std::vector<std::string> out = {b.first};
  for (int i = 2; i <= 10; ++i) out.push_back("header line " + std::to_string(i));
  out[b.vol == 0 ? 7 : b.vol + 5] = station_line(b.c67, b.c2830);
  out.insert(out.end(), b.data.begin(), b.data.end());
  if (!b.end.empty()) out.push_back(b.end);
  return out;
}

Block chan(int n) {
  Block b;
  b.c2830 = right_field(n, 3);
  b.data.push_back("    channel " + std::to_string(n));
  return b;
}

std::string join(const std::vector<std::string>& lines, const char* eol = "\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

std::string file_of(const std::vector<Block>& blocks, const char* eol = "\n") {
  std::string s;
  for (const Block& b : blocks) s += join(lines_of(b), eol);
  return s;
}

// What a channel file holds for a block: headers 80 wide, data without trailing blanks.
std::string channel_file(const Block& b, const char* eol = "\n") {
  const std::vector<std::string> l = lines_of(b);
  std::string s;
  for (std::size_t i = 0; i < l.size(); ++i)
    s += (i < 10 ? fixed(l[i], 80) : std::string(trimmed(fixed(l[i], 80)))) + eol;
  return s;
}

ChannelChoice all_channels() {
  ChannelChoice c;
  c.all_channels = true;
  c.selective = false;
  return c;
}

ChannelChoice selected(std::vector<std::int32_t> chans) {
  ChannelChoice c;
  for (std::int32_t n : chans) c.requested[static_cast<std::size_t>(c.n_requested++)] = n;
  c.wanted = c.requested[0];
  return c;
}

class SplitFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::designate_report(r, kReport);
    r.runner = [this](std::string_view c) {
      commands.emplace_back(c);
      return 0;
    };
  }
  std::string split(ChannelChoice& c, std::string_view name = "ABC.V2", std::int32_t ktest = 0) {
    return split_file(r, name, kIn, kChan, ktest, c);
  }
  void put(const std::string& content, const char* name = "ABC.V2") { f.disk.put(name, content, kRecorded); }
  std::string report() {
    r.files.close(kReport);
    return f.disk.content("Tessaron.log");
  }
  bool on_screen(const std::string& line) const {
    for (const std::string& l : f.screen())
      if (l == line) return true;
    return false;
  }

  FakeRun f;
  tessaron::Run& r = *f;
  std::vector<std::string> commands;
};

TEST_F(SplitFileTest, AllChannelsOfAVolume2File) {
  const std::vector<Block> blocks = {chan(1), chan(2), chan(3)};
  put(file_of(blocks));
  ChannelChoice c = all_channels();
  EXPECT_EQ(split(c), "");  // split as asked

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
      {"CORRECTED", 2, "  ", "1 2", "chan012.v2"},   // blanks inside the field count as nothing
      {"CORRECTED", 2, "  ", " -1", "chan***.v2"},   // no room in three digits
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeRun g;
    tessaron::Run& rr = *g;
    rr.runner = [](std::string_view) { return 0; };
    testing::designate_report(rr, kReport);
    Block b;
    b.first = k.first;
    b.vol = k.vol;
    b.c67 = k.c67;
    b.c2830 = k.c2830;
    g.disk.put("ABC.V2", file_of({b}), kRecorded);
    ChannelChoice c = all_channels();
    split_file(rr, "ABC.V2", kIn, kChan, 0, c);
    // The header keeps its letter case as read.
    EXPECT_EQ(g.disk.content(k.name), channel_file(b));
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
  EXPECT_FALSE(on_screen("*File searched, Station Channel  2 not found*"));
  EXPECT_FALSE(r.files.is_open(kIn));
}

TEST_F(SplitFileTest, LinesArePaddedCutAndTrimmed) {
  Block b;
  b.first = "CORRECTED";  // short header line: written 80 wide
  b.data = {"    1.0000    2.0000      ", "", "      ", std::string(100, '9')};
  put(file_of({b}) + "\n");  // an empty line after the last end-of-channel line ends the file normally
  ChannelChoice c = all_channels();
  split(c);
  const std::string out = f.disk.content("chan001.v2");
  EXPECT_TRUE(out.starts_with(fixed("CORRECTED", 80) + "\n"));
  EXPECT_NE(out.find("\n    1.0000    2.0000\n\n\n" + std::string(80, '9') + "\n/&  end of channel\n"),
            std::string::npos);
  EXPECT_NE(report().find("      1 single-channel files"), std::string::npos);
}

TEST_F(SplitFileTest, ChannelFilesEndTheirLinesAsTheRecordFileDoes) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
    FakeRun g;
    tessaron::Run& rr = *g;
    rr.runner = [](std::string_view) { return 0; };
    testing::designate_report(rr, kReport);
    g.disk.put("ABC.V2", file_of({chan(1), chan(2)}, eol), kRecorded);
    ChannelChoice c = all_channels();
    split_file(rr, "ABC.V2", kIn, kChan, 0, c);
    EXPECT_EQ(g.disk.content("chan001.v2"), channel_file(chan(1), eol));
    EXPECT_EQ(g.disk.content("chan002.v2"), channel_file(chan(2), eol));
  }
}

// Failures that end this file only: the message, no file line, the run goes on.
TEST_F(SplitFileTest, UnreadableStartEndsTheFileOnly) {
  for (const std::string& content : {std::string(), join({"CORRECTED", "2", "3", "4", "5"})}) {
    FakeRun g;
    tessaron::Run& rr = *g;
    testing::designate_report(rr, kReport);
    g.disk.put("ABC.V2", content, kRecorded);
    ChannelChoice c = all_channels();
    split_file(rr, "ABC.V2", kIn, kChan, 0, c);
    EXPECT_EQ(g.screen().back(), "Err reading input file");
    rr.files.close(kReport);
    EXPECT_EQ(g.disk.content("Tessaron.log"), "Err reading input file\n");
    EXPECT_FALSE(rr.files.is_open(kIn));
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
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FakeRun g;
    tessaron::Run& rr = *g;
    rr.runner = [](std::string_view) { return 0; };
    testing::designate_report(rr, kReport);
    g.disk.put("ABC.V2", file_of(k.blocks), kRecorded);
    ChannelChoice c = all_channels();
    EXPECT_EQ(stop_text([&] { split_file(rr, "ABC.V2", kIn, kChan, 0, c); }), k.stop);
    EXPECT_FALSE(rr.files.is_open(kIn));
    EXPECT_FALSE(rr.files.is_open(kChan));
    ASSERT_GE(g.screen().size(), k.tail.size());
    EXPECT_EQ(std::vector<std::string>(g.screen().end() - static_cast<long>(k.tail.size()), g.screen().end()), k.tail);
    EXPECT_EQ(g.disk.content("chan001.v2"), channel_file(k.blocks[0]));
    // The report ends with the same lines and the stop's own words (a fatal report's stop text
    // of one blank excepted, which "*Terminating*" has said already).
    rr.files.close(kReport);
    const std::string log = g.disk.content("Tessaron.log");
    const std::string end = join(k.tail) + (std::string(k.stop) == " " ? "" : std::string(k.stop) + "\n");
    ASSERT_GE(log.size(), end.size()) << log;
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
  }
  // The block without its end is left as far as it was written.
  FakeRun g;
  tessaron::Run& rr = *g;
  rr.runner = [](std::string_view) { return 0; };
  g.disk.put("ABC.V2", file_of({no_end}), kRecorded);
  ChannelChoice c = all_channels();
  stop_text([&] { split_file(rr, "ABC.V2", kIn, kChan, 0, c); });
  EXPECT_EQ(g.disk.content("chan002.v2"), channel_file(no_end));
}

TEST_F(SplitFileTest, MissingRecordFileStopsInTheOpener) {
  ChannelChoice c = all_channels();
  EXPECT_EQ(stop_text([&] { split(c, "NOPE.V2"); }), "Terminating in Opnfil on OpenErr");
  EXPECT_EQ(f.screen().front(), "Read file NOPE.V2     ");
  EXPECT_TRUE(on_screen("Opnfil: File to be opened not found: NOPE.V2"));
  EXPECT_FALSE(r.files.is_open(kIn));
}

TEST_F(SplitFileTest, ExistingChannelFileStopsTheRun) {
  put(file_of({chan(1), chan(2)}));
  f.disk.put("CHAN002.V2", "older\n");
  ChannelChoice c = all_channels();
  EXPECT_EQ(stop_text([&] { split(c); }), " ");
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
    FakeRun g;
    tessaron::Run& rr = *g;
    rr.runner = [](std::string_view) { return 0; };
    testing::designate_report(rr, kReport);
    const std::string content = file_of({b, chan(2)});
    g.disk.put("ABC.V2", content, kRecorded);
    g.disk.capacity = static_cast<long long>(content.size()) + 300;
    ChannelChoice c = all_channels();
    EXPECT_EQ(stop_text([&] { split_file(rr, "ABC.V2", kIn, kChan, 0, c); }), " ");
    // The report shares the full disk: the router says once that it cannot write it.
    const std::vector<std::string> tail = {"*Err writing channel file chan001.v2, I/O status 28; stop",
                                           "*Mesag: Err writing output file, iostat=         28",
                                           "*Terminating*"};
    EXPECT_EQ(std::vector<std::string>(g.screen().end() - 3, g.screen().end()), tail);
    EXPECT_FALSE(g.disk.has("chan002.v2"));
    EXPECT_FALSE(rr.files.is_open(kIn));
    EXPECT_FALSE(rr.files.is_open(kChan));
  }
}

// A disk whose record files fail to read once a given number of bytes has been delivered.
class FailingDisk : public MemoryDisk {
 public:
  std::size_t fail_after = 0;
  std::unique_ptr<ReadStream> open_read(const std::string& path, int& err) override {
    auto inner = MemoryDisk::open_read(path, err);
    if (!inner) return inner;
    return std::make_unique<Reader>(std::move(inner), fail_after);
  }

 private:
  class Reader : public ReadStream {
   public:
    Reader(std::unique_ptr<ReadStream> in, std::size_t left) : in_(std::move(in)), left_(left) {}
    long long read(char* buf, std::size_t n) override {
      if (left_ == 0) return -EIO;
      const long long got = in_->read(buf, std::min(n, left_));
      if (got > 0) left_ -= static_cast<std::size_t>(got);
      return got;
    }

   private:
    std::unique_ptr<ReadStream> in_;
    std::size_t left_;
  };
};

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
      {"in a data line", one.find("    0.9904") + 3, true,
       {"Read err at line    12", "*Channel file chan001.v2 is incomplete"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FailingDisk disk;
    FakeConsole con;
    FakeClock clock;
    Platform platform{disk, con, clock, {}, {"tessaron"}, ""};
    tessaron::Run r{platform};
    r.runner = [](std::string_view) { return 0; };
    testing::designate_report(r, kReport);
    disk.put("ABC.V2", file_of({chan(1), chan(2)}), kRecorded);
    disk.fail_after = k.fail_after;
    ChannelChoice c = all_channels();
    std::string report;
    if (k.stops) {
      EXPECT_EQ(stop_text([&] { split_file(r, "ABC.V2", kIn, kChan, 0, c); }), kDefaultStopText);
      report = join(k.lines) + kDefaultStopText + "\n";  // the report ends with the stop's words
    } else {
      // The file ends; the run goes on, told that this file was not split.
      EXPECT_EQ(split_file(r, "ABC.V2", kIn, kChan, 0, c), "ABC.V2 not read");
      report = join(k.lines);  // and no file line
    }
    ASSERT_GE(con.lines.size(), k.lines.size());
    EXPECT_EQ(std::vector<std::string>(con.lines.end() - static_cast<long>(k.lines.size()), con.lines.end()), k.lines);
    EXPECT_FALSE(r.files.is_open(kIn));
    r.files.close(kReport);
    EXPECT_EQ(disk.content("Tessaron.log"), report);
  }
}

TEST_F(SplitFileTest, TraceLinesAtTraceLevelOne) {
  Block b = chan(7);
  for (int i = 14; i <= 47; ++i) b.data.push_back("data line " + std::to_string(i));
  put(file_of({b}));
  ChannelChoice c = all_channels();
  split(c, "ABC.V2", 1);
  const std::string trace = "iVol,StaChn=          2           7 Txthdr(iline)=" + station_line("  ", "  7");
  EXPECT_TRUE(on_screen(trace.substr(0, 79))) << trace;
  EXPECT_TRUE(on_screen(fixed("data line 41", 79)));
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
      {"1000 blocks",
       too_many,
       {"*Err in MANY.V2: more than 999 channel blocks; stop", "*Terminating*"},
       "chan999.v2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FakeRun g;
    tessaron::Run& rr = *g;
    rr.runner = [](std::string_view) { return 0; };
    testing::designate_report(rr, kReport);
    g.disk.put("MANY.V2", file_of(k.blocks), kRecorded);
    ChannelChoice all = all_channels();
    if (k.tail.empty()) {
      EXPECT_EQ(split_file(rr, "MANY.V2", kIn, kChan, 0, all), "");
      EXPECT_EQ(g.disk.content(k.last_channel), channel_file(k.blocks.back()));
    } else {
      stop_text([&] { split_file(rr, "MANY.V2", kIn, kChan, 0, all); });
      std::vector<std::string> screen = g.screen();
      if (k.tail.back() == kDefaultStopText) screen.push_back(kDefaultStopText);  // shown by the frame
      ASSERT_GE(screen.size(), k.tail.size());
      EXPECT_EQ(std::vector<std::string>(screen.end() - static_cast<long>(k.tail.size()), screen.end()), k.tail);
      EXPECT_TRUE(g.disk.has(k.last_channel));
      // Nothing after the bound is split: not the rest of a long block, nor a 1000th block.
      if (k.blocks.size() == 2) {
        EXPECT_FALSE(g.disk.has("chan002.v2"));
      }
      EXPECT_FALSE(g.disk.has("chan***.v2"));
    }
    EXPECT_FALSE(rr.files.is_open(kIn));
    rr.files.close(kReport);
    const std::string log = g.disk.content("Tessaron.log");
    const std::string end = k.tail.empty() ? "       MANY.V2          03/05/93 14:07:08    " +
                                                 right_field(static_cast<long long>(k.blocks.size()), 3) +
                                                 " single-channel files\n\n"
                                           : join(k.tail);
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
    FakeRun g;
    tessaron::Run& rr = *g;
    rr.runner = [](std::string_view) { return 0; };
    testing::designate_report(rr, kReport);
    g.disk.put("ABC.V2", file_of({chan(1), chan(2)}) + join(k.after), kRecorded);
    ChannelChoice c = k.chans.empty() ? all_channels() : selected(k.chans);
    EXPECT_EQ(split_file(rr, "ABC.V2", kIn, kChan, 0, c), k.result);
    ASSERT_GE(g.screen().size(), k.tail.size());
    EXPECT_EQ(std::vector<std::string>(g.screen().end() - static_cast<long>(k.tail.size()), g.screen().end()), k.tail);
    EXPECT_EQ(g.disk.content("chan002.v2"), channel_file(chan(2)));
    rr.files.close(kReport);
    const bool file_line = g.disk.content("Tessaron.log").find("  2 single-channel files") != std::string::npos;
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
  ChannelChoice c = all_channels();
  split(c);
  int tests = 0;
  for (const std::string& cmd : commands) tests += cmd == "fd /? >txt_from.fd";
  EXPECT_EQ(tests, 1);
  EXPECT_TRUE(r.dating.dating);
  for (const char* name : {"chan001.v2", "chan002.v2", "chan003.v2"}) {
    const FileStamp s = f.disk.stat(name).mtime;
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second}),
              (std::vector<int>{1993, 3, 5, 14, 7, 8}))
        << name;
  }
}

}  // namespace
}  // namespace tessaron
