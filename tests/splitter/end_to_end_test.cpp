// ctest labels: split process
// The built tessaron program, run in scratch directories: the screen, Tessaron.log and the files
// it leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support/disk_files.h"
#include "support/lines.h"
#include "support/record_file.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"
#include "support/time_zone.h"
#include "support/usage_lines.h"

#ifdef TESSARON_BIN

namespace fs = std::filesystem;
using namespace tessaron::testing;

namespace {

// The record file's text of one block of a volume.
std::string block(int vol, int chan) { return joined(block_lines(chan_block(chan, 3, vol))); }

Ran run_tessaron(const std::vector<std::string>& words) { return tessaron::testing::run_binary(TESSARON_BIN, words); }

std::string pad(std::string s, std::size_t n) {
  s.resize(std::max(n, s.size()), ' ');
  return s;
}

}  // namespace

TEST(EndToEnd, NoWordsShowTheUsageAndKeepTheMarker) {
  ScratchDir dir;
  Ran r = run_tessaron({});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> want = tessaron::testing::kUsageLines;
  want.push_back(" ");
  EXPECT_EQ(r.lines(), want);
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"SplitWas.bad"}));
}

TEST(EndToEnd, OneFileSplitWholeIsReportedAndDated) {
  ScratchDir dir;
  write("ABC.V2", station({1, 2, 3}, "\n", 2));
  ASSERT_TRUE(set_mtime("ABC.V2", 1993, 3, 5, 14, 7, 9));
  Ran r = run_tessaron({"ABC.V2"});
  EXPECT_EQ(r.status, 0);

  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{"ABC.V2", "Tessaron.log", "chan001.v2", "chan002.v2", "chan003.v2"}));
  // Header lines 80 characters wide, data lines without their trailing blanks.
  EXPECT_EQ(slurp("chan002.v2"), channel_file_of(block_lines(2)));
  for (const char* c : {"chan001.v2", "chan002.v2", "chan003.v2"}) {
    std::tm tm = mtime_of(c);
    EXPECT_EQ(tm.tm_year + 1900, 1993) << c;
    EXPECT_EQ(tm.tm_mon + 1, 3);
    EXPECT_EQ(tm.tm_mday, 5);
    EXPECT_EQ(tm.tm_hour, 14);
    EXPECT_EQ(tm.tm_min, 7);
    EXPECT_EQ(tm.tm_sec, 8);  // file times go in steps of two seconds
  }

  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(log[0], "tessaron ABC.V2");
  EXPECT_EQ(log[1].substr(0, 61), std::string(56, ' ') + "Run: ");
  EXPECT_EQ(log[1].size(), 79u);
  EXPECT_EQ(log[2], "");
  EXPECT_EQ(log[3], std::string(30, ' ') + "Split Files Report");
  EXPECT_EQ(log[4], std::string(30, ' ') + "------------------");
  EXPECT_EQ(log[5], "");
  EXPECT_EQ(log[6], pad(pad(pad("", 10) + "File", 29) + "Dated", 51) + "Split Into");
  EXPECT_EQ(log[7], "       ABC.V2           03/05/93 14:07:08      3 single-channel files");
  EXPECT_EQ(log[8], "");
  // The run ends with empty lines and no dating note: the dating tool answered.
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       std::string("Note: FD.exe not available, output files will have today's date")),
            0);

  const std::vector<std::string> screen = r.lines();
  EXPECT_TRUE(has_line(screen, "Read file ABC.V2      "));
  EXPECT_TRUE(has_line(screen, "  File chan001.v2 being written."));
}

// In the hour the clock shows twice, the record file's instant is either of two that its local
// time stands for; its channel files carry that very instant, to the even second.
TEST(EndToEnd, ChannelFilesCarryTheRecordFilesInstantInTheHourShownTwice) {
  struct Case {
    const char* zone;
    std::time_t written;  // the record file's last write
    const char* dated;    // the report's "Dated" columns
  } cases[] = {
      {kNewYork, utc(2023, 11, 5, 5, 30, 9), "11/05/23 01:30:08"},  // 01:30:09 EDT
      {kNewYork, utc(2023, 11, 5, 6, 30, 9), "11/05/23 01:30:08"},  // 01:30:09 EST
      {kBerlin, utc(2023, 10, 29, 0, 30, 9), "10/29/23 02:30:08"},  // 02:30:09 CEST
      {kBerlin, utc(2023, 10, 29, 1, 30, 9), "10/29/23 02:30:08"},  // 02:30:09 CET
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.written));
    ScratchDir dir;
    write("ABC.V2", station({1, 2}, "\n", 2));
    ASSERT_TRUE(set_instant("ABC.V2", c.written));
    Ran r = tessaron::testing::run_binary(TESSARON_BIN, {"ABC.V2"}, {{"TZ", c.zone}});
    EXPECT_EQ(r.status, 0);
    for (const char* chan : {"chan001.v2", "chan002.v2"}) EXPECT_EQ(instant_of(chan), c.written - 1) << chan;
    EXPECT_TRUE(has_line(lines_of(slurp("Tessaron.log")),
                         "       ABC.V2           " + std::string(c.dated) + "      2 single-channel files"))
        << slurp("Tessaron.log");
  }
}

// Whatever the year, channel files carry their record file's instant to the even second, and
// the report shows its two-digit year. West of Greenwich the first instant of 1980 is dated in
// 1979 local time, which is that very instant.
TEST(EndToEnd, ChannelFilesCarryTheRecordFilesInstantInEveryYear) {
  struct Case {
    const char* zone;
    std::time_t written;  // the record file's last write
    std::time_t dated;    // the channel files'
    const char* columns;  // the report's "Dated" columns
  } cases[] = {
      {kNewYork, utc(2085, 6, 15, 16, 34, 57), utc(2085, 6, 15, 16, 34, 56), "06/15/85 12:34:56"},
      {kNewYork, utc(2150, 3, 4, 15, 0, 1), utc(2150, 3, 4, 15, 0, 0), "03/04/50 10:00:00"},
      {kNewYork, utc(1970, 6, 15, 16, 0, 0), utc(1970, 6, 15, 16, 0, 0), "06/15/70 12:00:00"},
      {"EST5EDT", utc(1980, 1, 1, 0, 0, 0), utc(1980, 1, 1, 0, 0, 0), "12/31/79 19:00:00"},
      {"UTC0", utc(2107, 12, 31, 23, 59, 59), utc(2107, 12, 31, 23, 59, 58), "12/31/07 23:59:58"},
      // The later 01:30:09 of the clock put back on 4 November 2085 (EST).
      {kNewYork, utc(2085, 11, 4, 6, 30, 9), utc(2085, 11, 4, 6, 30, 8), "11/04/85 01:30:08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.written));
    ScratchDir dir;
    write("st.v2", station({1, 2}, "\n", 2));
    ASSERT_TRUE(set_instant("st.v2", c.written));
    Ran r = tessaron::testing::run_binary(TESSARON_BIN, {"st.v2"}, {{"TZ", c.zone}});
    EXPECT_EQ(r.status, 0);
    for (const char* chan : {"chan001.v2", "chan002.v2"}) EXPECT_EQ(instant_of(chan), c.dated) << chan;
    EXPECT_TRUE(has_line(lines_of(slurp("Tessaron.log")),
                         "       st.v2            " + std::string(c.columns) + "      2 single-channel files"))
        << slurp("Tessaron.log");
    EXPECT_FALSE(fs::exists("SplitWas.bad"));
  }
}

TEST(EndToEnd, ChanWordsChooseChannels) {
  struct Case {
    std::vector<std::string> words;
    std::set<std::string> written;
    std::string not_found;  // the screen line naming a requested channel not found, if any
  } cases[] = {
      {{"st.v1", "chan002"}, {"chan002.v1"}, ""},
      {{"st.v1", "chan3", "chan1"}, {"chan003.v1"}, "*File searched, Station Channel  1 not found*"},
      {{"st.v1", "CHAN033"}, {"chan033.v1"}, ""},
      {{"st.v1", "chan 33"}, {"chan033.v1"}, ""},
      {{"st.v1", "chan1234"}, {"chan123.v1"}, ""},
      {{"st.v1", "chan007"}, {}, "*File searched, Station Channel  7 not found*"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write("st.v1", station({1, 2, 3, 33, 123}, "\n", 1));
    Ran r = run_tessaron(c.words);
    EXPECT_EQ(r.status, 0);
    std::set<std::string> chans;
    for (const std::string& f : files_in(dir.path()))
      if (f.rfind("chan", 0) == 0) chans.insert(f);
    EXPECT_EQ(chans, c.written) << c.words[1];
    if (!c.not_found.empty()) {
      EXPECT_TRUE(has_line(r.lines(), c.not_found)) << r.out;
    }
    // A run that did not find every channel asked for keeps the marker.
    EXPECT_EQ(fs::exists("SplitWas.bad"), !c.not_found.empty());
    // A selective run writes no file line into the report.
    EXPECT_EQ(slurp("Tessaron.log").find("single-channel files"), std::string::npos);
  }
}

TEST(EndToEnd, APatternSplitsEveryMatchingFileInNameOrder) {
  ScratchDir dir;
  write("b.V2", station({4, 5}, "\n", 2));
  write("A.v2", station({1, 2}, "\n", 2));
  write("c.v1", station({9}, "\n", 1));
  Ran r = run_tessaron({"*.v2"});
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  std::vector<std::string> file_lines;
  for (const std::string& l : log)
    if (l.find("single-channel files") != std::string::npos) file_lines.push_back(l.substr(0, 12));
  EXPECT_EQ(file_lines, (std::vector<std::string>{"       A.v2 ", "       b.V2 "}));
  for (const char* c : {"chan001.v2", "chan002.v2", "chan004.v2", "chan005.v2"}) EXPECT_TRUE(fs::exists(c)) << c;
  EXPECT_FALSE(fs::exists("chan009.v1"));
  // Trace level 0 leaves only the report and the channel files beside the record files.
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"A.v2", "b.V2", "c.v1", "Tessaron.log", "chan001.v2",
                                                         "chan002.v2", "chan004.v2", "chan005.v2"}));

  ScratchDir one;
  write("x.v2", station({1, 2, 3}, "\n", 2));
  write("y.v1", station({1}, "\n", 1));
  r = run_tessaron({"*.V2", "chan002"});  // one match: the chan word is honoured
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists("chan002.v2"));
  EXPECT_FALSE(fs::exists("chan001.v2"));
}

// A record file of many windows as the reader takes them (256 KiB on several threads, 1 MiB
// on one), of long runs of lines that go to the channel files unchanged, with a data line longer
// than a window and more blocks after it. However it is split (the default, or several threads
// reading ahead and filling channel files side by side), the channel files are byte for byte
// those of the plain path (one thread) and those their blocks must give.
TEST(EndToEnd, ARecordFileOfManyWindowsSplitsAlikeOnEveryPath) {
  std::vector<Block> blocks;
  for (int c = 1; c <= 6; ++c) blocks.push_back(chan_block(c, 30000));
  blocks[3].data[2000] = "    4.5" + std::string(80, ' ') + std::string(3 << 19, '6') + "  ";
  std::string record;
  for (const Block& b : blocks) record += joined(block_lines(b));
  ASSERT_GT(record.size(), std::size_t{5} << 20);
  using Env = std::map<std::string, std::string>;
  const Env paths[] = {
      {{"TESSARON_THREADS", "1"}},  // the plain path
      {},                           // the default setting
      {{"TESSARON_THREADS", "4"}},  // several threads, however many cores there are
  };
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(paths); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "big.v2", record);
    plans.push_back(tessaron_in(d, {"big.v2"}));
    plans.back().env = paths[k];
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(paths); ++k) {
    std::string what;
    for (const auto& [name, value] : paths[k]) what += name + "=" + value + " ";
    SCOPED_TRACE(what + "\n" + results[k].out);
    const fs::path d = dir.path() / std::to_string(k);
    EXPECT_EQ(results[k].status, 0);
    EXPECT_FALSE(fs::exists(d / "SplitWas.bad"));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const std::string name = "chan00" + std::to_string(b + 1) + ".v2";
      const std::string got = slurp(d / name);
      EXPECT_TRUE(got == slurp(dir.path() / "0" / name)) << name << " differs from the plain path's";
      EXPECT_TRUE(got == channel_file_of(blocks[b])) << name;
    }
  }
}

TEST(EndToEnd, TraceLevelTwoKeepsTheWorkFiles) {
  ScratchDir dir;
  write("a.v2", station({1}, "\n", 2));
  write("b.v2", station({2}, "\n", 2));
  Ran r = run_tessaron({"*.v2", "ktest=2"});
  EXPECT_EQ(r.status, 0);
  const std::set<std::string> files = files_in(dir.path());
  EXPECT_TRUE(files.count("sysCalls.log")) << r.out;
  EXPECT_TRUE(files.count("mesg2log.err"));
  EXPECT_TRUE(
      std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.rfind("dir_fil$.", 0) == 0; }));
  EXPECT_FALSE(files.count("SplitWas.bad"));
  // The trace line of each block: its items, then the station-channel line, in one line.
  EXPECT_TRUE(has_line(
      r.lines(),
      "iVol,StaChn=          2           1 Txthdr(iline)=Sta.  1  Example Stn. Chan 001  Up" + std::string(46, ' ')))
      << r.out;
}

// Every way a run can end short of what it was asked: the lines the screen ends with, the lines
// the report ends with, the channel files left, and whether the marker stays. Each run asks for
// the exit status that mirrors the marker, so the status is checked against the marker as well.
TEST(EndToEnd, FailuresEndWithTheirWords) {
  const std::string bad_field = [] {
    std::string b = block(2, 1);
    const std::size_t at = b.find("Chan 001");
    return b.replace(at + 5, 3, "x7 ");  // columns 28-30 of the station-channel line
  }();
  const std::string no_end = block(2, 1).substr(0, block(2, 1).size() - 3);
  std::string most, too_many;  // 999 channel blocks, and one more
  std::set<std::string> chans999;
  for (int c = 1; c <= 999; ++c) {
    most += block(2, c);
    chans999.insert("chan" + std::string(c < 10 ? "00" : c < 100 ? "0" : "") + std::to_string(c) + ".v2");
  }
  too_many = most + block(2, 1000);
  const std::string note = "Note: FD.exe not available, output files will have today's date";
  const std::string kept = "*Split incomplete, SplitWas.bad kept: ";
  // How a run that went through all its steps ends on the screen and in the report: with the
  // closing empty lines, after the dating note when a channel file was written and could not be
  // dated. (A run that wrote none has nothing to date and shows no note.)
  const std::vector<std::string> closing_screen = {"  ", ""};
  const std::vector<std::string> closing_report = {"   ", ""};
  const std::vector<std::string> undated_screen = {" ", note, "  ", ""};
  const std::vector<std::string> undated_report = {"  ", note, "   ", ""};
  const auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto file_line = [](const std::string& name, int n) {
    return pad("       " + name, 24) + "03/05/93 14:07:08    " +
           (n < 10    ? "  "
            : n < 100 ? " "
                      : "") +
           std::to_string(n) + " single-channel files";
  };
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::vector<std::string> words;
    Files files;                      // record files and their contents
    std::vector<std::string> screen;  // the lines the screen ends with
    std::vector<std::string> report;  // the lines the report ends with
    std::set<std::string> chans;      // the channel files left
    bool marker_kept = true;
    std::vector<std::string> dirs = {};  // directories made before the run
  } cases[] = {
      {{"missing.v2"},
       {},
       {"Stop, file not found: missing.v2", "*Terminating*", " "},
       {"Stop, file not found: missing.v2", "*Terminating*"},
       {}},
      {{"ktest=3"},
       {},
       {"Stop, file not found: ktest=3", "*Terminating*", " "},
       {"Stop, file not found: ktest=3", "*Terminating*"},
       {}},
      {{"st.v2", "foo"},
       {{"st.v2", station({1}, "\n", 2)}},
       {"Stop, bad arg: foo", "*Terminating*", " "},
       {"Stop, bad arg: foo", "*Terminating*"},
       {}},
      {{"st.v2", "ktest=1", "chan001"},
       {{"st.v2", station({1}, "\n", 2)}},
       {"Stop, bad arg: ktest=1", "*Terminating*", " "},
       {"Stop, bad arg: ktest=1", "*Terminating*"},
       {}},
      {{"st.v2", "all"},
       {{"st.v2", station({1}, "\n", 2)}},
       {"Stop, bad arg: all", "*Terminating*", " "},
       {"Stop, bad arg: all", "*Terminating*"},
       {}},
      {{"st.v2", "chanxyz"},
       {{"st.v2", station({1}, "\n", 2)}},
       {"Stop, bad chan nmbr:chanxyz", "*Terminating*", " "},
       {"Stop, bad chan nmbr:chanxyz", "*Terminating*"},
       {}},
      // Channel words choose channels of one record file, not of several.
      {{"*.v2", "chan001"},
       {{"a.v2", station({1}, "\n", 2)}, {"b.v2", station({2}, "\n", 2)}},
       {"Stop, chan words need a single record file; *.v2 matches 2 files", "*Terminating*", " "},
       {"Stop, chan words need a single record file; *.v2 matches 2 files", "*Terminating*"},
       {}},
      // The splitter's stops reach the report too, and name a channel file cut short.
      {{"st.v2"},
       {{"st.v2", "NOT A RECORD\n" + block(2, 1)}},
       {"Err - input file not a MOLV v0, v1, v2 or v3 file"},
       {"Err - input file not a MOLV v0, v1, v2 or v3 file"},
       {}},
      {{"st.v2"},
       {{"st.v2", no_end}},
       {"End-of-chn flag not found.", "*Channel file chan001.v2 is incomplete", "Stop - Program terminated."},
       {"End-of-chn flag not found.", "*Channel file chan001.v2 is incomplete", "Stop - Program terminated."},
       {"chan001.v2"}},
      {{"st.v2"},
       {{"st.v2", station({1, 1}, "\n", 2)}},
       {"File chan001.v2 already exists, stop", "*Terminating*", " "},
       {"File chan001.v2 already exists, stop", "*Terminating*"},
       {"chan001.v2"}},
      {{"st.v2"},
       {{"st.v2", bad_field}},
       {"*Err in st.v2, header line 8: station-channel field \"x7 \" is not a number", "*Terminating*", " "},
       {"*Err in st.v2, header line 8: station-channel field \"x7 \" is not a number", "*Terminating*"},
       {}},
      // The bounds: 999 blocks are split in full; a 1000th block, or a block that runs past line
      // 100000, stops the run.
      {{"st.v2"},
       {{"st.v2", most}},
       {"  File chan999.v2 being written.", "  ", ""},
       {file_line("st.v2", 999), "", "   ", ""},
       chans999,
       false},
      {{"st.v2"},
       {{"st.v2", too_many}},
       {"*Err in st.v2: more than 999 channel blocks; stop", "*Terminating*", " "},
       {"*Err in st.v2: more than 999 channel blocks; stop", "*Terminating*"},
       chans999},
      {{"st.v2"},
       {{"st.v2", joined(block_lines(chan_block(1, 100000 - 10, 2)))}},
       {"*Err in st.v2: block 1 has no end-of-channel line within 100000 lines",
        "*Channel file chan001.v2 is incomplete", "Stop - Program terminated."},
       {"*Err in st.v2: block 1 has no end-of-channel line within 100000 lines",
        "*Channel file chan001.v2 is incomplete", "Stop - Program terminated."},
       {"chan001.v2"}},
      // Runs that go through every step but did not do all they were asked keep the marker and
      // say so last. An unreadable record file still lets the run go on to the next one.
      {{"st.v2"},
       {{"st.v2", "CORRECTED\nonly two lines\n"}},
       plus(plus({"Err reading input file"}, closing_screen), {kept + "st.v2 not read"}),
       plus(plus({"Err reading input file"}, closing_report), {kept + "st.v2 not read"}),
       {}},
      {{"st.v2"},
       {{"st.v2", ""}},
       plus(plus({"Err reading input file"}, closing_screen), {kept + "st.v2 not read"}),
       plus(plus({"Err reading input file"}, closing_report), {kept + "st.v2 not read"}),
       {}},
      {{"*.v2"},
       {{"a.v2", station({1}, "\n", 2)}, {"b.v2", ""}, {"c.v2", station({3}, "\n", 2)}},
       {"Err reading input file", "Read file c.v2        ", "  File chan003.v2 being written.", "  ", "",
        kept + "b.v2 not read"},
       {"Err reading input file", file_line("c.v2", 1), "", "   ", "", kept + "b.v2 not read"},
       {"chan001.v2", "chan003.v2"}},
      // With several, the last line names each of them whole, on the screen as in the report.
      {{"*.v2"},
       {{"a.v2", ""}, {"b.v2", "CORRECTED\n"}},
       {"  ", "", kept + "2 of 2 input files not split in full: a.v2, b.v2"},
       {"Err reading input file", "Err reading input file", "   ", "",
        kept + "2 of 2 input files not split in full: a.v2, b.v2"},
       {}},
      {{"*"},
       {{"a.v2", ""}, {"b.v2", station({2}, "\n", 2)}, {"notes.txt", "a text\nof two lines\n"}},
       {"Err reading input file", "  ", "", kept + "2 of 3 input files not split in full: a.v2, notes.txt"},
       {file_line("b.v2", 1), "", "Err reading input file", "   ", "",
        kept + "2 of 3 input files not split in full: a.v2, notes.txt"},
       {"chan002.v2"}},
      {{"st.v2"},
       {{"st.v2", station({1}, "\n", 2) + "CORRECTED ACCELEROGRAM\nheader line 2\n"}},
       {"*File st.v2 ends in 2 line(s) that make no whole channel block", "  ", "", kept + "st.v2 ends in a cut block"},
       {"*File st.v2 ends in 2 line(s) that make no whole channel block", file_line("st.v2", 1), "", "   ", "",
        kept + "st.v2 ends in a cut block"},
       {"chan001.v2"}},
      // The end-of-file mark that DOS programs put after a text file's last line is no cut block.
      {{"st.v2"},
       {{"st.v2", station({1}, "\r\n", 2) + "\x1a"}},
       {"  File chan001.v2 being written.", "  ", ""},
       {file_line("st.v2", 1), "", "   ", ""},
       {"chan001.v2"},
       false},
      {{"st.v2", "chan005"},
       {{"st.v2", station({1}, "\n", 2)}},
       plus({"*File searched, Station Channel  5 not found*"},
            plus(closing_screen, {kept + "channel 5 not found in st.v2"})),
       plus(closing_report, {kept + "channel 5 not found in st.v2"}),
       {}},
      // Dating that cannot be tested is dating not available: the run ends normally.
      {{"st.v2"},
       {{"st.v2", station({1}, "\n", 2)}},
       undated_screen,
       undated_report,
       {"chan001.v2"},
       false,
       {"txt_from.fd"}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    for (const auto& [name, content] : c.files) {
      write(name, content);
      ASSERT_TRUE(set_mtime(name, 1993, 3, 5, 14, 7, 9));
    }
    for (const std::string& d : c.dirs) fs::create_directory(d);
    Ran r = tessaron::testing::run_binary(TESSARON_BIN, c.words, {{"TESSARON_EXIT_STATUS", "1"}});
    const std::string what = c.screen.empty() ? "" : c.screen.front();
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : "") + ": " + what);
    EXPECT_EQ(r.status, c.marker_kept ? 1 : 0);
    const std::vector<std::string> screen = r.lines();
    ASSERT_GE(screen.size(), c.screen.size()) << r.out;
    EXPECT_EQ(tail_of(screen, c.screen.size()), c.screen) << r.out;
    const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
    ASSERT_GE(log.size(), c.report.size()) << slurp("Tessaron.log");
    EXPECT_EQ(tail_of(log, c.report.size()), c.report) << slurp("Tessaron.log");
    std::set<std::string> chans;
    for (const std::string& f : files_in(dir.path()))
      if (f.rfind("chan", 0) == 0) chans.insert(f);
    EXPECT_EQ(chans, c.chans);
    EXPECT_EQ(fs::exists("SplitWas.bad"), c.marker_kept);
  }
}

TEST(EndToEnd, TooManyChanWordsStop) {
  ScratchDir dir;
  write("st.v2", station({1}, "\n", 2));
  std::vector<std::string> words{"st.v2"};
  for (int k = 1; k <= 21; ++k) words.push_back("chan" + std::to_string(k));
  Ran r = run_tessaron(words);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.lines(), "Stop, too many chans to split out")) << r.out;
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

TEST(EndToEnd, ABadTraceWordGoesToTheMessageFile) {
  ScratchDir dir;
  write("Tessaron.log", "an older report\n");
  Ran r = run_tessaron({"st.v2", "ktest=x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.lines(), "ktest arg bad; stop")) << r.out;
  const std::vector<std::string> msg = lines_of(slurp("_error.msg"));
  ASSERT_GE(msg.size(), 2u);
  EXPECT_EQ(msg[0].rfind("--- Error message(s) written on: ", 0), 0u);
  EXPECT_TRUE(has_line(msg, "ktest arg bad; stop"));
  EXPECT_EQ(slurp("Tessaron.log"), "an older report\n");  // the older report is left as it was
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

TEST(EndToEnd, WhereShowsTheExecutable) {
  ScratchDir dir;
  write("Tessaron.log", "an older report\n");
  Ran r = run_tessaron({"where?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{"", "Executable location:  " + fs::canonical(TESSARON_BIN).string(),
                                                 "Stop - Program terminated."}));
  // Only the question is answered: the previous report stays and no marker is made.
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"Tessaron.log"}));
  EXPECT_EQ(slurp("Tessaron.log"), "an older report\n");

  // The marker of an earlier run that failed is not this run's: the question is answered, and
  // the exit status that mirrors the marker says so.
  write("SplitWas.bad", "an earlier marker\n");
  r = tessaron::testing::run_binary(TESSARON_BIN, {"where?"}, {{"TESSARON_EXIT_STATUS", "1"}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(slurp("SplitWas.bad"), "an earlier marker\n");
}

TEST(EndToEnd, ExitStatusMirrorsTheMarkerOnlyWhenAskedFor) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> words;
    int status;
    bool no_marker_can_be_made = false;  // a link to nowhere stands where the marker would be
  } cases[] = {
      {{}, {"st.v2", "chan005"}, 0},
      {{{"TESSARON_EXIT_STATUS", "0"}}, {"st.v2", "chan005"}, 0},
      {{{"TESSARON_EXIT_STATUS", ""}}, {"st.v2", "chan005"}, 0},  // only 1 asks for it
      {{{"TESSARON_EXIT_STATUS", "yes"}}, {"st.v2", "chan005"}, 0},
      {{{"TESSARON_EXIT_STATUS", "1"}}, {"st.v2", "chan005"}, 1},
      {{{"TESSARON_EXIT_STATUS", "1"}}, {"st.v2", "chan001"}, 0},
      {{{"TESSARON_EXIT_STATUS", "1"}}, {}, 1},  // the usage text keeps the marker
      // A run that could make no marker did nothing: no file says so, the status does.
      {{{"TESSARON_EXIT_STATUS", "1"}}, {"st.v2", "chan001"}, 1, true},
      {{}, {"st.v2", "chan001"}, 0, true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write("st.v2", station({1}, "\n", 2));
    if (c.no_marker_can_be_made) fs::create_symlink("nowhere", "SplitWas.bad");
    Ran r = tessaron::testing::run_binary(TESSARON_BIN, c.words, c.env);
    EXPECT_EQ(r.status, c.status) << r.out;
    if (c.no_marker_can_be_made) {
      EXPECT_EQ(r.lines().back(), "*Cannot create marker file SplitWas.bad: it is a link; stop") << r.out;
      EXPECT_FALSE(fs::exists("chan001.v2"));
    } else {
      EXPECT_EQ(fs::exists("SplitWas.bad"), c.words.size() != 2 || c.words[1] == "chan005");
    }
  }
}

TEST(EndToEnd, ARunThatSplitsNothingHasNoDatingNote) {
  ScratchDir dir;
  write("st.v2", station({1}, "\n", 2));
  Ran r = run_tessaron({"st.v2", "chan005"});
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  // No channel file was written, so none kept the date of its writing.
  EXPECT_FALSE(has_line_starting(log, "Note: FD.exe")) << slurp("Tessaron.log");
  EXPECT_FALSE(has_line_starting(r.lines(), "Note: FD.exe")) << r.out;
  // It did not split what it was asked to, so the marker stays.
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

#ifdef NO_WATCHES_LIB
// A wildcard run in a directory of a few thousand names with the kernel's reports of directory
// changes taken away: it finds its record files and, at its end, its own work files under
// another letter case, and says, writes and leaves what the same run with them does, but for
// the time of the run.
TEST(EndToEnd, WithoutDirectoryWatchesARunDoesAsWithThem) {
  ScratchDir dir;
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<ChildPlan> plans;
  for (const char* d : {"watched", "unwatched"}) {
    fs::create_directory(d);
    for (int i = 0; i < 3000; ++i) write(fs::path(d) / ("other" + std::to_string(i) + ".dat"), "x\n");
    write(fs::path(d) / "st1.v2", station({1, 2, 3}));
    write(fs::path(d) / "ST2.V2", station({4, 5}));
    for (const char* f : {"st1.v2", "ST2.V2"}) ASSERT_TRUE(set_mtime(fs::path(d) / f, 1993, 3, 5, 14, 7, 9));
    ChildPlan p;
    p.argv = {TESSARON_BIN, "st*.V2"};
    p.cwd = d;
    plans.push_back(p);
  }
  // The library goes before the sanitizers' own, which they would otherwise refuse.
  plans[1].env["LD_PRELOAD"] = NO_WATCHES_LIB;
  plans[1].env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
  const std::vector<Ran> ran = run_children(plans);
  const auto without_stamp = [](const std::string& text) {
    Lines out;
    for (const std::string& l : lines_of(text))
      if (l.rfind(std::string(56, ' ') + "Run: ", 0) != 0) out.push_back(l);
    return out;
  };
  EXPECT_EQ(ran[1].status, ran[0].status);
  EXPECT_EQ(without_stamp(ran[1].out), without_stamp(ran[0].out));
  EXPECT_TRUE(has_line(ran[1].lines(), "  File chan005.v2 being written.")) << ran[1].out;
  ASSERT_EQ(files_in("unwatched"), files_in("watched"));
  for (const std::string& f : files_in("watched"))
    EXPECT_EQ(without_stamp(slurp(fs::path("unwatched") / f)), without_stamp(slurp(fs::path("watched") / f))) << f;
}
#endif  // NO_WATCHES_LIB

#endif  // TESSARON_BIN
