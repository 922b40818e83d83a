// ctest labels: split hardening process
// Record files and names that no station would write: random bytes, NUL bytes, files cut short
// at every byte, lines of a gigabyte, directories where files should be, files that go away.
// Every run ends with exit status 0, either normally or with a stop whose words say why, and the
// record files are never changed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "hardening/child.h"
#include "hardening/in_process.h"
#include "hardening/record_files.h"
#include "support/scratch_dir.h"

using namespace tessaron::hardening;
using tessaron::testing::ScratchDir;
using tessaron::testing::tail_of;

namespace {

void clear_dir(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

#ifdef TESSARON_BIN
// Each record file in a directory of its own, all split at once by the built program; every
// run must end clearly and leave its record file as it was.
std::vector<ChildResult> split_each(const fs::path& root, const std::vector<std::string>& contents) {
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const fs::path d = case_dir(root, k);
    write(d / "st.v2", contents[k]);
    plans.push_back(tessaron_in(d, {"st.v2"}));
  }
  std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < contents.size(); ++k) {
    SCOPED_TRACE("record file " + std::to_string(k) + ":\n" + results[k].out);
    EXPECT_EQ(results[k].status, 0);
    EXPECT_EQ(results[k].signal, 0);
    expect_clear_end(results[k].lines(), root / std::to_string(k));
    EXPECT_EQ(slurp(root / std::to_string(k) / "st.v2"), contents[k]);
  }
  return results;
}
#endif

// What a record file of whole blocks cut after some byte must give: the blocks complete before
// the cut, and whether the cut fell inside a block's data (which stops the run), inside a header
// after at least one whole block (a file cut short, which the run says), or elsewhere.
struct CutOutcome {
  int complete = 0;
  bool stops = false;
  bool cut_header = false;
};

CutOutcome outcome_of(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);  // a last line without its line end is a line too
  CutOutcome o;
  std::size_t at = 0;
  for (;;) {
    if (at + 10 > lines.size()) {
      o.cut_header = o.complete > 0 && at < lines.size();
      return o;
    }
    std::size_t end = at + 10;
    while (end < lines.size() && lines[end].rfind("/&", 0) != 0) ++end;
    if (end == lines.size()) {
      o.stops = true;
      return o;
    }
    ++o.complete;
    at = end + 1;
  }
}

std::string chan_name(int c) {
  const std::string digits = std::to_string(c);
  return "chan" + std::string(3 - digits.size(), '0') + digits + ".v2";
}

// Checks a run on a cut record file of channels 1, 2, 3 against what the cut must give.
void expect_cut_result(const std::vector<std::string>& screen, const fs::path& dir, const std::string& text,
                       const std::string& eol) {
  const CutOutcome o = outcome_of(text);
  expect_clear_end(screen, dir);
  std::set<std::string> want;
  for (int c = 1; c <= o.complete + (o.stops ? 1 : 0); ++c) want.insert(chan_name(c));
  EXPECT_EQ(channel_files_in(dir), want);
  for (int c = 1; c <= o.complete; ++c) EXPECT_EQ(slurp(dir / chan_name(c)), channel_file_of(block_lines(c), eol)) << c;
  EXPECT_EQ(fs::exists(dir / "SplitWas.bad"), o.stops || o.complete == 0 || o.cut_header);
  const std::vector<std::string> log = lines_of(slurp(dir / "Tessaron.log"));
  if (o.stops) {
    // The screen and the report end alike, naming the channel file cut short.
    const std::vector<std::string> tail = {"End-of-chn flag not found.",
                                           "*Channel file " + chan_name(o.complete + 1) + " is incomplete",
                                           "Stop - Program terminated."};
    ASSERT_GE(screen.size(), 3u);
    EXPECT_EQ(tail_of(screen, 3), tail);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(tail_of(log, 3), tail);
    return;
  }
  if (o.complete == 0) {
    EXPECT_TRUE(has_line(screen, "Err reading input file"));
    EXPECT_TRUE(has_line(log, "Err reading input file"));
    EXPECT_EQ(screen.back(), std::string(kIncomplete) + "st.v2 not read");
  } else {
    if (o.cut_header) {
      EXPECT_EQ(screen.back(), std::string(kIncomplete) + "st.v2 ends in a cut block");
    }
    // The file's report line, with the count of channel blocks in columns 46 to 48.
    const std::string tail = "  " + std::to_string(o.complete) + " single-channel files";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& l) {
      return l.rfind("       st.v2 ", 0) == 0 && l.size() > 45 && l.substr(45) == tail;
    })) << slurp(dir / "Tessaron.log");
  }
}

}  // namespace

TEST(HostileInput, RecordFileCutAtEveryByte) {
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string whole = station({1, 2, 3}, eol);
    ScratchDir dir;
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      SCOPED_TRACE("cut after byte " + std::to_string(n) + (eol.size() == 2 ? " (CRLF)" : ""));
      clear_dir(dir.path());
      const std::string text = whole.substr(0, n);
      write("st.v2", text);
      const std::vector<std::string> screen = run_in_process({"st.v2"});
      expect_cut_result(screen, dir.path(), text, eol);
      EXPECT_EQ(slurp("st.v2"), text);
      if (HasFailure()) return;
    }
  }
}

TEST(HostileInput, RecordFileGoneBetweenListingAndOpening) {
  ScratchDir dir;
  write("a.v2", station({1}));
  write("b.v2", station({2}));
  // The second record file disappears as soon as the listing has named it.
  const std::vector<std::string> screen = run_in_process({"*.v2"}, [](tessaron::Run& r) {
    r.runner = [inner = r.runner](std::string_view c) {
      const int st = inner(c);
      if (c.rfind("dir /b /on ", 0) == 0) fs::remove("b.v2");
      return st;
    };
  });
  expect_clear_end(screen, dir.path());
  EXPECT_EQ(screen.back(), "Terminating in Opnfil on OpenErr");
  EXPECT_TRUE(has_line(screen, "Opnfil: File to be opened not found: b.v2"));
  EXPECT_EQ(channel_files_in(dir.path()), (std::set<std::string>{"chan001.v2"}));
  EXPECT_EQ(slurp("chan001.v2"), channel_file_of(block_lines(1)));
  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  EXPECT_TRUE(has_line(log, "Opnfil: File to be opened not found: b.v2"));
  EXPECT_TRUE(has_line_starting(log, "       a.v2 "));
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

#ifdef TESSARON_BIN

TEST(HostileInput, RecordFileCutAtEveryByteSampledThroughTheProgram) {
  const std::string whole = station({1, 2, 3});
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < whole.size(); n += 11) texts.push_back(whole.substr(0, n));
  texts.push_back(whole);
  ScratchDir dir;
  const std::vector<ChildResult> results = split_each(dir.path(), texts);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    SCOPED_TRACE("cut after byte " + std::to_string(texts[k].size()) + ":\n" + results[k].out);
    expect_cut_result(results[k].lines(), dir.path() / std::to_string(k), texts[k], "\n");
  }
}

TEST(HostileInput, RandomBytesEndClearly) {
  std::vector<std::string> contents;
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t size : {1u, 100u, 5000u, 200000u}) {
      std::string s(size, '\0');
      for (char& c : s) c = static_cast<char>(byte(gen));
      contents.push_back(s);
    }
    // A station file with a share of its bytes replaced by random ones, the volume word of
    // each block spared: line ends come and go, station-channel numbers are damaged, blocks run
    // into each other.
    for (int percent : {1, 3, 10}) {
      std::string s;
      for (int c = 1; c <= 6; ++c) {
        const std::vector<std::string> lines = block_lines(c, 12);
        std::string b = joined(lines);
        std::uniform_int_distribution<std::size_t> at(lines[0].size() + 1, b.size() - 1);
        for (std::size_t k = 0; k < b.size() * static_cast<std::size_t>(percent) / 100; ++k)
          b[at(gen)] = static_cast<char>(byte(gen));
        s += b;
      }
      contents.push_back(s);
    }
  }
  ScratchDir dir;
  split_each(dir.path(), contents);
}

TEST(HostileInput, NulBytesInHeadersAndData) {
  const std::vector<std::string> plain = block_lines(1);
  std::vector<std::string> in_volume = plain, in_field = plain, elsewhere = plain, after_end = plain;
  in_volume[0][4] = '\0';
  in_field[7][28] = '\0';  // column 29, in the three-digit station-channel number
  elsewhere[2] = std::string("header\0line 3", 13);
  elsewhere[10] = std::string("  \0 1.0 \0  ", 11);
  after_end.back() = std::string("/&\0", 3);
  struct Case {
    std::string what, content;
    std::string last_line;             // the last screen line of a run that kept the marker; empty for a normal end
    std::string message;               // a line the screen must show
    std::vector<std::string> channel;  // the block that chan001.v2 must hold; empty for none
  } cases[] = {
      {"in the volume word", joined(in_volume), "Err - input file not a MOLV v0, v1, v2 or v3 file", "", {}},
      {"in a station-channel field",
       joined(in_field),
       " ",
       "*Err in st.v2, header line 8: station-channel field \"0" + std::string(1, '\0') + "1\" is not a number",
       {}},
      {"in other header lines and in data", joined(elsewhere), "", "", elsewhere},
      {"after the end-of-channel mark", joined(after_end), "", "", after_end},
      {"only, without a line end",
       std::string(1000, '\0'),
       std::string(kIncomplete) + "st.v2 not read",
       "Err reading input file",
       {}},
  };
  std::vector<std::string> contents;
  for (const Case& c : cases) contents.push_back(c.content);
  ScratchDir dir;
  const std::vector<ChildResult> results = split_each(dir.path(), contents);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE("NUL " + c.what + ":\n" + results[k].out);
    const fs::path d = dir.path() / std::to_string(k);
    const std::vector<std::string> screen = results[k].lines();
    EXPECT_EQ(fs::exists(d / "SplitWas.bad"), !c.last_line.empty());
    if (!c.last_line.empty()) {
      EXPECT_EQ(screen.back(), c.last_line);
    }
    if (!c.message.empty()) {
      EXPECT_TRUE(has_line(screen, c.message));
    }
    if (c.channel.empty()) {
      EXPECT_TRUE(channel_files_in(d).empty());
    } else {
      EXPECT_EQ(slurp(d / "chan001.v2"), channel_file_of(c.channel));
    }
  }
}

TEST(HostileInput, LinesOfTenThousandCharactersAreCutTo80) {
  std::vector<std::string> lines = block_lines(7);
  for (std::string& l : lines) l += std::string(10000 - l.size(), l.rfind("/&", 0) == 0 ? 'e' : 'x');
  ScratchDir dir;
  split_each(dir.path(), {joined(lines)});
  EXPECT_EQ(slurp(dir.path() / "0" / "chan007.v2"), channel_file_of(lines));
  EXPECT_FALSE(fs::exists(dir.path() / "0" / "SplitWas.bad"));
}

TEST(HostileInput, GigabyteDataLineIsCutTo80InSmallMemory) {
  ScratchDir dir;
  std::vector<std::string> lines = block_lines(1, 0);
  const std::string end = lines.back();
  lines.pop_back();
  std::string first;
  for (int k = 0; k < 20; ++k) first += "    " + std::to_string(k) + ".5";
  // The line goes on with a gigabyte of NUL bytes; the file holds them as a hole, not on disk.
  {
    std::ofstream out("st.v2", std::ios::binary);
    out << joined(lines) << first;
    out.seekp(static_cast<std::streamoff>(joined(lines).size() + first.size()) + (1LL << 30));
    out << "\n    2.0\n" << end << "\n";
  }
  struct stat st {};
  ASSERT_EQ(::stat("st.v2", &st), 0);
  if (st.st_blocks * 512LL > (64LL << 20)) GTEST_SKIP() << "this file system keeps no holes in files";
  const ChildResult r = run_child(tessaron_in(dir.path(), {"st.v2"}));
  EXPECT_EQ(r.status, 0) << r.out;
  expect_clear_end(r.lines(), dir.path());
  lines.insert(lines.end(), {first, "    2.0", end});
  EXPECT_EQ(slurp("chan001.v2"), channel_file_of(lines));
  EXPECT_GT(r.peak_rss_kb, 0);
  EXPECT_LT(r.peak_rss_kb, 64 * 1024) << "peak memory of the run in KB";
}

TEST(HostileInput, DirectoriesWhereRecordFilesShouldBe) {
  struct Case {
    std::string word;
    bool record_file_too;                  // a record file a.v2 beside the directory d.v2
    std::vector<std::string> screen_tail;  // the last screen lines
  } cases[] = {
      {"d.v2",
       false,
       {"*Opnfil: File open unsuccesful, file:d.v2", "  with run-time error:    21",
        "Terminating in Opnfil on OpenErr"}},
      {"*.v2", false, {"No files to join, stop", "*Terminating*", " "}},
      {"*.v2", true, {"  ", ""}},
  };
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = dir.path() / std::to_string(k);
    fs::create_directories(d / "d.v2");
    if (cases[k].record_file_too) write(d / "a.v2", station({1}));
    plans.push_back(tessaron_in(d, {cases[k].word}));
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.word + ":\n" + results[k].out);
    const fs::path d = dir.path() / std::to_string(k);
    const std::vector<std::string> screen = results[k].lines();
    EXPECT_EQ(results[k].status, 0);
    expect_clear_end(screen, d);
    ASSERT_GE(screen.size(), c.screen_tail.size());
    EXPECT_EQ(tail_of(screen, c.screen_tail.size()), c.screen_tail);
    EXPECT_TRUE(fs::is_directory(d / "d.v2"));
    // Only the record file is split; the directory is never listed.
    const std::vector<std::string> log = lines_of(slurp(d / "Tessaron.log"));
    EXPECT_FALSE(has_line_starting(log, "       d.v2"));
    EXPECT_EQ(channel_files_in(d), c.record_file_too ? std::set<std::string>{"chan001.v2"} : std::set<std::string>{});
  }
}

TEST(HostileInput, DevicesAndPipesAreNotRead) {
  // Each would keep the run waiting for ever: an endless line, a pipe that no one writes to.
  struct Case {
    std::string word;
    bool fifo;  // the name is made a pipe in the working directory
    std::vector<std::string> screen_tail;
  } cases[] = {
      {"/dev/zero",
       false,
       {"*Opnfil: File open unsuccesful, file:/dev/zero", "  with run-time error:    19",
        "Terminating in Opnfil on OpenErr"}},
      {"ff.v2",
       true,
       {"*Opnfil: File open unsuccesful, file:ff.v2", "  with run-time error:    19",
        "Terminating in Opnfil on OpenErr"}},
  };
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    if (cases[k].fifo) {
      ASSERT_EQ(::mkfifo((d / cases[k].word).c_str(), 0666), 0);
    }
    plans.push_back(tessaron_in(d, {cases[k].word}));
    plans.back().time_limit_s = 20;
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.word + ":\n" + results[k].out);
    EXPECT_FALSE(results[k].killed);
    EXPECT_EQ(results[k].status, 0);
    const std::vector<std::string> screen = results[k].lines();
    ASSERT_GE(screen.size(), c.screen_tail.size());
    EXPECT_EQ(tail_of(screen, c.screen_tail.size()), c.screen_tail);
    EXPECT_TRUE(fs::exists(dir.path() / std::to_string(k) / "SplitWas.bad"));
  }
}

#endif  // TESSARON_BIN
