// The built tessaron program, run in scratch directories: the screen, Tessaron.log and the files
// it leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/disk_files.h"
#include "support/lines.h"
#include "support/record_file.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

#ifdef TESSARON_BIN

namespace fs = std::filesystem;
using namespace tessaron::testing;

namespace {

// The record file's text of one block of a volume.
std::string block(int vol, int chan) { return joined(block_lines(chan_block(chan, 3, vol))); }

// Sets a file's last-write time in local time.
void set_mtime(const fs::path& p, int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  utimbuf ub{std::mktime(&tm), std::mktime(&tm)};
  ASSERT_EQ(::utime(p.c_str(), &ub), 0);
}

std::tm mtime_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  return tm;
}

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
  const std::vector<std::string> want = {
      "",
      "USE: tessaron filename {chaniii chanjjj ...} {ktest=n}",
      "       to split out the channels in a v0,1,2,3 file into single-channel files",
      "       named by the station-channel number, like \"chan033.v2\".  Default is to",
      "       split out all channels; otherwise, specify which channels to split out.",
      "",
      " OR: tessaron wildcardName {ktest=n}  (where wildcardName can be *.v1, for",
      "                                       example, to split all Vi files in the",
      "                                       directory (will halt if more than one",
      "                                       station is found in the directory).",
      "                                                                    v2.2, 8/12",
      " ",
  };
  EXPECT_EQ(r.lines(), want);
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"SplitWas.bad"}));
}

TEST(EndToEnd, OneFileSplitWholeIsReportedAndDated) {
  ScratchDir dir;
  write("ABC.V2", station({1, 2, 3}, "\n", 2));
  set_mtime("ABC.V2", 1993, 3, 5, 14, 7, 9);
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
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("Note: FD.exe not available, output files will have today's date")), 0);

  const std::vector<std::string> screen = r.lines();
  EXPECT_TRUE(has_line(screen, "Read file ABC.V2      "));
  EXPECT_TRUE(has_line(screen, "  File chan001.v2 being written."));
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
    EXPECT_FALSE(fs::exists("SplitWas.bad"));
    // A selective run writes no file line into the report.
    EXPECT_EQ(slurp("Tessaron.log").find("single-channel files"), std::string::npos);
  }
}

TEST(EndToEnd, APatternSplitsEveryMatchingFileInNameOrder) {
  ScratchDir dir;
  write("b.V2", station({4, 5}, "\n", 2));
  write("A.v2", station({1, 2}, "\n", 2));
  write("c.v1", station({9}, "\n", 1));
  Ran r = run_tessaron({"*.v2", "chan001"});  // two matches: the chan word is ignored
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

TEST(EndToEnd, TraceLevelTwoKeepsTheWorkFiles) {
  ScratchDir dir;
  write("a.v2", station({1}, "\n", 2));
  write("b.v2", station({2}, "\n", 2));
  Ran r = run_tessaron({"*.v2", "ktest=2"});
  EXPECT_EQ(r.status, 0);
  const std::set<std::string> files = files_in(dir.path());
  EXPECT_TRUE(files.count("sysCalls.log")) << r.out;
  EXPECT_TRUE(files.count("mesg2log.err"));
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const std::string& f) { return f.rfind("dir_fil$.", 0) == 0; }));
  EXPECT_FALSE(files.count("SplitWas.bad"));
  // The trace line of each block: its items, then the station-channel line running on.
  EXPECT_TRUE(has_line(r.lines(), "iVol,StaChn=          2           1 Txthdr(iline)=Sta.  1  Example Stn. Chan 00"))
      << r.out;
  EXPECT_TRUE(has_line(r.lines(), "1  Up" + std::string(46, ' ')));
}

TEST(EndToEnd, FailuresEndWithTheirWords) {
  const std::string bad_field = [] {
    std::string b = block(2, 1);
    const std::size_t at = b.find("Chan 001");
    return b.replace(at + 5, 3, "x7 ");  // columns 28-30 of the station-channel line
  }();
  struct Case {
    std::vector<std::string> words;
    std::string content;               // of the record file st.v2; empty for none
    std::vector<std::string> screen;   // the lines the screen ends with
    std::string reported;              // the line the report holds too; empty when none
    bool marker_kept = true;
  } cases[] = {
      {{"missing.v2"}, "", {"Stop, file not found: missing.v2", "*Terminating*", " "}, "Stop, file not found: missing.v2"},
      {{"ktest=3"}, "", {"Stop, file not found: ktest=3", "*Terminating*", " "}, "Stop, file not found: ktest=3"},
      {{"st.v2", "foo"}, station({1}, "\n", 2), {"Stop, bad arg: foo", "*Terminating*", " "}, "Stop, bad arg: foo"},
      {{"st.v2", "ktest=1", "chan001"}, station({1}, "\n", 2), {"Stop, bad arg: ktest=1", "*Terminating*", " "},
       "Stop, bad arg: ktest=1"},
      {{"st.v2", "all"}, station({1}, "\n", 2), {"Stop, bad arg: all", "*Terminating*", " "}, "Stop, bad arg: all"},
      {{"st.v2", "chanxyz"}, station({1}, "\n", 2), {"Stop, bad chan nmbr:chanxyz", "*Terminating*", " "},
       "Stop, bad chan nmbr:chanxyz"},
      {{"st.v2"}, "NOT A RECORD\n" + block(2, 1), {"Err - input file not a MOLV v0, v1, v2 or v3 file"}, ""},
      {{"st.v2"}, block(2, 1).substr(0, block(2, 1).size() - 3),
       {"End-of-chn flag not found.", "Stop - Program terminated."}, "End-of-chn flag not found."},
      {{"st.v2"}, station({1, 1}, "\n", 2), {"File chan001.v2 already exists, stop", "*Terminating*", " "},
       "File chan001.v2 already exists, stop"},
      {{"st.v2"}, bad_field,
       {"*Err in st.v2, header line 8: station-channel field \"x7 \" is not a number", "*Terminating*", " "},
       "*Err in st.v2, header line 8: station-channel field \"x7 \" is not a number"},
      // An unreadable record file is reported and the run goes on to its normal end (the tidying
      // "del syscalls.log" finds no call log to remove and says so).
      {{"st.v2"}, "CORRECTED\nonly two lines\n",
       {"Err reading input file", " ", "Note: FD.exe not available, output files will have today's date",
        "File not found", "  ", ""},
       "Err reading input file", false},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    if (!c.content.empty()) write("st.v2", c.content);
    Ran r = run_tessaron(c.words);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> screen = r.lines();
    ASSERT_GE(screen.size(), c.screen.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(screen.end() - static_cast<long>(c.screen.size()), screen.end()), c.screen)
        << r.out;
    if (!c.reported.empty()) {
      EXPECT_TRUE(has_line(lines_of(slurp("Tessaron.log")), c.reported)) << slurp("Tessaron.log");
    }
    EXPECT_EQ(fs::exists("SplitWas.bad"), c.marker_kept) << c.screen[0];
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
  Ran r = run_tessaron({"where?"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.lines(), "Executable location:  " + fs::canonical(TESSARON_BIN).string())) << r.out;
}

TEST(EndToEnd, ARunThatSplitsNothingEndsWithTheDatingNote) {
  ScratchDir dir;
  write("st.v2", station({1}, "\n", 2));
  Ran r = run_tessaron({"st.v2", "chan005"});
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  EXPECT_TRUE(has_line(log, "Note: FD.exe not available, output files will have today's date")) << slurp("Tessaron.log");
  EXPECT_FALSE(fs::exists("SplitWas.bad"));
}

#endif  // TESSARON_BIN
