// ctest labels: split process
// The words that ask instead of split (--help, -h, /?, --version, --list, --list=csv), run
// through the built program in scratch directories: what the screen shows, what goes to
// standard error, and that the directory is left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/disk_files.h"
#include "support/record_file.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"
#include "support/usage_lines.h"

#ifdef TESSARON_BIN

namespace fs = std::filesystem;
using tessaron::testing::files_in;
using tessaron::testing::Ran;
using tessaron::testing::ScratchDir;
using tessaron::testing::slurp;
using tessaron::testing::write;

namespace {

// A record file of one channel block: header line 1, the station-channel line's two-digit field
// (columns 6-7) and three-digit field (28-30), `data` data lines, and the end-of-channel line
// unless `end` is false.
std::string block(int vol, const std::string& first, const std::string& c67, const std::string& c2830, int data,
                  bool end = true) {
  tessaron::testing::Block b;
  b.vol = vol;
  b.first = first;
  b.c67 = c67;
  b.c2830 = c2830;
  for (int k = 0; k < data; ++k) b.data.push_back("    " + std::to_string(k) + ".0   -1.5   ");
  if (!end) b.end.clear();
  return tessaron::testing::record_file({b});
}

// A record file of four volumes: the station-channel line on header line 8, 7, 8 and 9; a
// volume word in lower case; a number in the two-digit field only; a number that does not fit
// three places; a header line 1 that holds a comma, quotes and a tab.
const std::string kMixed =
    block(0, "RAW ACCELEROGRAM", "  ", " 33", 2) + block(1, "uncorrected accelerogram", " 7", "   ", 3) +
    block(2, "CORRECTED, \"filtered\"\tx", "  ", " -1", 0) + block(3, "RESPONSE SPECTRA", "  ", "999", 1);

// The usage text, then the lines about the answering words.
std::vector<std::string> usage_and_words() {
  std::vector<std::string> v = tessaron::testing::kUsageLines;
  v.insert(v.end(), {
                        "",
                        " ALSO: tessaron --list filename ...  or  tessaron --list 'wildcardName'",
                        "       to list the channel blocks of record files without splitting or writing",
                        "       anything (--list=csv: the same as CSV with a header row);",
                        "       tessaron --into DIR filename ...  (or -d DIR) splits into DIR; in DIR,",
                        "       {} stands for a record file's name, {.} for it without its extension;",
                        "       tessaron --help (or -h, /?) shows this text, --version the version.",
                    });
  return v;
}

const std::vector<std::string> kUsage = usage_and_words();

struct Case {
  std::vector<std::string> words;
  std::vector<std::string> out;  // standard output, line by line
  std::vector<std::string> err;  // standard error, line by line
  int status = 0;                // the exit status, the same with or without TESSARON_EXIT_STATUS
};

}  // namespace

TEST(InfoWords, AnswerOnTheScreenAndLeaveTheDirectoryAsItWas) {
  const Case cases[] = {
      {{"--help"}, kUsage, {}},
      {{"-h"}, kUsage, {}},
      {{"/?"}, kUsage, {}},
      {{"--help", "in/mixed.v2", "chan003"}, kUsage, {}},
      {{"--version"}, {"tessaron v2.2, 8/12"}, {}},
      {{"--list", "in/mixed.v2"},
       {"FILE         BLOCK  VOL  STA-CHN  CHANNEL       DATA  END  HEADER LINE 1",
        "in/mixed.v2      1    0       33  chan033.v0       2  yes  RAW ACCELEROGRAM",
        "in/mixed.v2      2    1        7  chan007.v1       3  yes  uncorrected accelerogram",
        "in/mixed.v2      3    2       -1  chan***.v2       0  yes  CORRECTED, \"filtered\"?x",
        "in/mixed.v2      4    3      999  chan999.v3       1  yes  RESPONSE SPECTRA"},
       {}},
      {{"--list=csv", "in/mixed.v2"},
       {"file,block,volume,station_channel,channel_file,data_lines,end_line,header_line_1",
        "in/mixed.v2,1,0,33,chan033.v0,2,yes,RAW ACCELEROGRAM",
        "in/mixed.v2,2,1,7,chan007.v1,3,yes,uncorrected accelerogram",
        "in/mixed.v2,3,2,-1,chan***.v2,0,yes,\"CORRECTED, \"\"filtered\"\"?x\"",
        "in/mixed.v2,4,3,999,chan999.v3,1,yes,RESPONSE SPECTRA"},
       {}},
      // A pattern with a directory part, in name order; a file cut inside a block, one that is no
      // record file and one that is missing get their messages and the listing goes on. The file
      // column is as wide as the longest name.
      {{"--list", "in/*", "gone.v2"},
       {"FILE          BLOCK  VOL  STA-CHN  CHANNEL       DATA  END  HEADER LINE 1",
        "in/cut.v1         1    1        5  chan005.v1       2  no   UNCORRECTED",
        "in/mixed.v2       1    0       33  chan033.v0       2  yes  RAW ACCELEROGRAM",
        "in/mixed.v2       2    1        7  chan007.v1       3  yes  uncorrected accelerogram",
        "in/mixed.v2       3    2       -1  chan***.v2       0  yes  CORRECTED, \"filtered\"?x",
        "in/mixed.v2       4    3      999  chan999.v3       1  yes  RESPONSE SPECTRA",
        "in/tail.v2        1    2       12  chan012.v2       1  yes  CORRECTED"},
       {"*in/cut.v1: block 1 ends without its end-of-channel line (\"/&\")",
        "*in/notes.txt: ends within the header of its first channel block, not a record file",
        "*in/tail.v2: 2 lines after the last channel block, too few for a channel block",
        "*gone.v2: cannot be read: not found"},
       1},
      {{"--list"}, {}, {"*tessaron --list: name the record files to list, or give a pattern such as '*.v2'"}, 2},
      // A pattern never stands for a run's own work files (the report and marker here) nor for a
      // directory.
      {{"--list=csv", "*"},
       {"file,block,volume,station_channel,channel_file,data_lines,end_line,header_line_1"},
       {"*No file matches *"},
       2},
      // A comma alone in a field makes it quoted, in a file name as in header line 1.
      {{"--list=csv", "odd/a,b.v2"},
       {"file,block,volume,station_channel,channel_file,data_lines,end_line,header_line_1",
        "\"odd/a,b.v2\",1,2,8,chan008.v2,1,yes,\"CORRECTED,FILTERED\""},
       {}},
      {{"--list=csv", "in/notes.txt", "in/*.v9"},
       {"file,block,volume,station_channel,channel_file,data_lines,end_line,header_line_1"},
       {"*No file matches in/*.v9",
        "*in/notes.txt: ends within the header of its first channel block, not a record file"},
       2},
      // A header that the splitter would stop on ends the file's listing there. The end-of-file
      // mark of DOS after the last block is no cut block.
      {{"--list", "odd/bad.v1", "odd/novol.v2", "odd/dos.v2"},
       {"FILE          BLOCK  VOL  STA-CHN  CHANNEL       DATA  END  HEADER LINE 1",
        "odd/novol.v2      1    2        4  chan004.v2       1  yes  CORRECTED",
        "odd/dos.v2        1    2        6  chan006.v2       1  yes  CORRECTED"},
       {"*odd/bad.v1: block 1, header line 7: station-channel field \"x1\" is not a number",
        "*odd/novol.v2: block 2: header line 1 names no volume (RAW, UNCORRECTED, CORRECTED or RESPONSE), not a "
        "record file"},
       1},
      // A first word that looks like an option and names no file is one this program does not
      // know; it makes nothing.
      {{"-q", "in/mixed.v2"}, {}, {"tessaron: unknown option -q; tessaron --help shows the words it takes"}, 2},
      {{"--force"}, {}, {"tessaron: unknown option --force; tessaron --help shows the words it takes"}, 2},
      {{"-o", "out"}, {}, {"tessaron: unknown option -o; tessaron --help shows the words it takes"}, 2},
      {{"--list=tsv", "in/mixed.v2"},
       {},
       {"tessaron: unknown option --list=tsv; tessaron --help shows the words it takes"},
       2},
      // So is such a word wherever it stands; an answering word counts only in first place.
      {{"in/mixed.v2", "-o", "out"}, {}, {"tessaron: unknown option -o; tessaron --help shows the words it takes"}, 2},
      {{"in/mixed.v2", "chan007", "--force", "ktest=1"},
       {},
       {"tessaron: unknown option --force; tessaron --help shows the words it takes"},
       2},
      {{"in/mixed.v2", "--help"},
       {},
       {"tessaron: --help is taken only as the first word; tessaron --help shows the words it takes"},
       2},
      {{"--list", "in/mixed.v2", "-l"},
       {},
       {"tessaron: unknown option -l; tessaron --help shows the words it takes"},
       2},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& w : c.words) shown += w + " ";
    SCOPED_TRACE(shown);
    ScratchDir dir;
    fs::create_directory("in");
    write("in/mixed.v2", kMixed);
    write("in/cut.v1", block(1, "UNCORRECTED", " 5", "   ", 2, false));
    write("in/tail.v2", block(2, "CORRECTED", "12", "   ", 1) + "garbage\n\n");
    write("in/notes.txt", "not a record file\n");
    fs::create_directory("odd");
    write("odd/bad.v1", block(1, "UNCORRECTED", "x1", "   ", 1));
    write("odd/novol.v2", block(2, "CORRECTED", "  ", "  4", 1) + block(2, "VOLUME UNKNOWN", "  ", "  5", 1));
    write("odd/dos.v2", block(2, "CORRECTED", "  ", "  6", 1) + "\x1a");
    write("odd/a,b.v2", block(2, "CORRECTED,FILTERED", "  ", "  8", 1));
    // An earlier run's report and marker stay exactly as they were.
    write("Tessaron.log", "an earlier report\n");
    write("SplitWas.bad", "Marker file.\n");
    const std::set<std::string> before = files_in(dir.path());
    const std::set<std::string> in_before = files_in("in");

    // The exit status is the answer's own, whether or not the status mirrors the marker: the
    // marker there is not this run's.
    for (const char* mirror : {"1", "0"}) {
      SCOPED_TRACE(mirror);
      tessaron::testing::ChildPlan plan = tessaron::testing::tessaron_in(".", c.words);
      plan.err_apart = true;
      plan.env = {{"TESSARON_EXIT_STATUS", mirror}};
      Ran r = tessaron::testing::run_child(plan);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.lines(), c.out);
      EXPECT_EQ(r.err_lines(), c.err);
      EXPECT_EQ(files_in(dir.path()), before);
      EXPECT_EQ(files_in("in"), in_before);
      EXPECT_EQ(slurp("Tessaron.log"), "an earlier report\n");
    }
  }
}

// A record file whose name begins with "-" is split as any other, named or matched by a pattern
// that begins with "-" too, in first place or later; --list takes them alike.
TEST(InfoWords, AFileNamedLikeAnOptionIsARecordFile) {
  const std::vector<std::vector<std::string>> runs = {{"-a.v2"}, {"-*.v2"}, {"b.v2", "-a.v2"}, {"-?.V2"}};
  for (const std::vector<std::string>& words : runs) {
    SCOPED_TRACE(words.back());
    ScratchDir dir;
    write("-a.v2", tessaron::testing::station({4}));
    write("b.v2", tessaron::testing::station({5}));
    Ran r = tessaron::testing::run_binary_apart(TESSARON_BIN, words);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists("chan004.v2")) << r.out << r.err;
    EXPECT_FALSE(fs::exists("SplitWas.bad"));
    std::vector<std::string> listing = {"--list=csv"};
    listing.insert(listing.end(), words.begin(), words.end());
    r = tessaron::testing::run_binary_apart(TESSARON_BIN, listing);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(tessaron::testing::has_line_starting(r.lines(), "-a.v2,1,2,4,chan004.v2,")) << r.out;
  }
}

// The listing writes nothing: without a marker beforehand, none is made.
TEST(InfoWords, NoMarkerIsMade) {
  for (const char* w : {"--help", "/?", "--version", "--list"}) {
    ScratchDir dir;
    write("a.v2", kMixed);
    Ran r = tessaron::testing::run_binary_apart(TESSARON_BIN, {w, "a.v2"});
    EXPECT_EQ(r.status, 0) << w;
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"a.v2"})) << w;
  }
}

// A file is listed as far as a split reads it: 999 blocks, and a block up to its line 100000.
TEST(InfoWords, ListingEndsWhereASplitEnds) {
  ScratchDir dir;
  std::string many;
  for (int k = 1; k <= 1000; ++k) many += block(2, "CORRECTED", "  ", "  1", 0);
  write("many.v2", many);
  write("last.v2", block(2, "CORRECTED", "  ", "  1", 99989) + block(2, "CORRECTED", "  ", "  2", 99990, false) +
                       block(2, "CORRECTED", "  ", "  3", 1));
  Ran r = tessaron::testing::run_binary_apart(TESSARON_BIN, {"--list=csv", "many.v2", "last.v2"});
  const std::vector<std::string> out = r.lines();
  ASSERT_EQ(out.size(), 1u + 999u + 2u);
  EXPECT_EQ(out[999], "many.v2,999,2,1,chan001.v2,0,yes,CORRECTED");
  EXPECT_EQ(out[1000], "last.v2,1,2,1,chan001.v2,99989,yes,CORRECTED");
  EXPECT_EQ(out[1001], "last.v2,2,2,2,chan002.v2,99990,no,CORRECTED");
  EXPECT_EQ(r.err_lines(),
            (std::vector<std::string>{
                "*many.v2: more than 999 channel blocks, more than a split takes; the rest is not listed",
                "*last.v2: block 2 has no end-of-channel line within its first 100000 lines; the rest is not listed"}));
}

// A listing that does not reach standard output (a full disk, or no standard output at all, for
// which /dev/null stands) says so on standard error and fails; the rows were the answer.
TEST(InfoWords, AListingThatCannotBeWrittenSaysSoAndFails) {
  struct Sent {
    const char* words;
    const char* to;
    const char* err;  // the last line on standard error
    int status;
  } cases[] = {
      {"--list a.v2", ">/dev/full", "tessaron: cannot write the listing: No space left on device", 1},
      {"--list=csv a.v2", ">/dev/full", "tessaron: cannot write the listing: No space left on device", 1},
      {"--list a.v2", ">&-", "tessaron: cannot write the listing: Bad file descriptor", 1},
      {"--list a.v2 '*.v9'", ">/dev/full", "tessaron: cannot write the listing: No space left on device", 2},
      {"--list a.v2", ">/dev/null", nullptr, 0},
  };
  for (const Sent& c : cases) {
    SCOPED_TRACE(std::string(c.words) + " " + c.to);
    ScratchDir dir;
    write("a.v2", kMixed);
    tessaron::testing::ChildPlan plan;
    plan.argv = {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.words + " " + c.to, TESSARON_BIN};
    plan.err_apart = true;
    const Ran r = tessaron::testing::run_child(plan);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err) {
      ASSERT_FALSE(r.err_lines().empty());
      EXPECT_EQ(r.err_lines().back(), c.err);
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"a.v2"}));
  }
}

#endif  // TESSARON_BIN
