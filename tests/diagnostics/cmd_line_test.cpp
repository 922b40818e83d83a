#include <gtest/gtest.h>

#include "diagnostics/cmd_line.h"
#include "platform/text.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using tessaron::testing::stop_text;

namespace {

struct Recovered {
  std::string line;
  std::int32_t nargs = -1;
  double result = 0;
};

Recovered recover(FakeRun& f, std::vector<std::string> words, std::size_t len = 80) {
  f.platform.args = std::move(words);
  Recovered out;
  out.line = std::string(len, 'x');
  out.result = cmd_line(*f, out.nargs, out.line);
  return out;
}

}  // namespace

TEST(CmdLine, RebuildsTheLineFromTheProgramNameAndWords) {
  struct Case {
    std::vector<std::string> words;
    const char* line;
    std::int32_t nargs;
  } cases[] = {
      {{"C:\\UTIL\\PROG.EXE", "quake.dat", "ktest=1"}, "PROG quake.dat ktest=1", 2},
      {{"/usr/local/bin/tessaron", "ce89146.v2"}, "tessaron ce89146.v2", 1},
      {{"./build/tessaron"}, "tessaron", 0},
      {{"C:\\UTIL\\PROG"}, "PROG", 0},
      {{"C:\\UTIL.D\\PROG"}, "PROG", 0},  // a "." before the last separator is not an extension
      {{"prog", "Where?"}, "prog Where?", 1},
  };
  for (const auto& c : cases) {
    FakeRun f;
    Recovered got = recover(f, c.words);
    EXPECT_EQ(got.line, fixed(c.line, 80)) << c.line;
    EXPECT_EQ(got.nargs, c.nargs);
    EXPECT_EQ(static_cast<int>(got.result), 0);
    EXPECT_TRUE(f.screen().empty());
  }
}

TEST(CmdLine, EveryWordIsWholeAndQuotedWhereTheShellWouldTakeIt) {
  const std::string long_word(40, 'a');
  const std::string deep = "/archive/" + std::string(120, 'd') + "/ce89146.v2";
  struct Case {
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {{"tessaron", long_word, long_word, long_word}, "tessaron " + long_word + " " + long_word + " " + long_word},
      {{"tessaron", deep, "chan001"}, "tessaron " + deep + " chan001"},
      {{"tessaron", "*.v2", "ktest=1"}, "tessaron *.v2 ktest=1"},  // a pattern shows as it always did
      {{"tessaron", "../station data/a b.v2"}, "tessaron '../station data/a b.v2'"},
      {{"tessaron", "my dir/*.v2"}, "tessaron 'my dir/*.v2'"},
      {{"tessaron", "it's.v2", "a$b;c|d&e.v2"}, "tessaron 'it'\\''s.v2' 'a$b;c|d&e.v2'"},
      {{"tessaron", "st\nother.v2", "tab\there"}, "tessaron $'st\\nother.v2' $'tab\\there'"},
      {{"tessaron", "Ñandú.v2"}, "tessaron Ñandú.v2"},
  };
  for (const Case& c : cases) {
    FakeRun f;
    tessaron::testing::designate_report(*f);
    Recovered got = recover(f, c.words);
    EXPECT_EQ(got.line, fixed(c.line, std::max<std::size_t>(80, c.line.size())));
    EXPECT_EQ(static_cast<int>(got.result), 0);
    EXPECT_TRUE(f.screen().empty()) << c.line;  // no "Array too short", however long the line
  }
}

TEST(CmdLine, MissingWordsAreReportedAndLeaveABlank) {
  FakeRun f;
  tessaron::testing::designate_report(*f);
  Recovered got = recover(f, {"", "a", "", "b"});
  EXPECT_EQ(trimmed(got.line), " a  b");
  EXPECT_EQ(f.screen(), (std::vector<std::string>{"Err in getarg0 in cmd_line", "Err in getarg in cmd_line"}));
}

TEST(CmdLine, WhereShowsTheExecutableAndEndsTheRun) {
  FakeRun f;
  f.platform.exe_path = "/opt/tools/bin/tessaron";
  f.platform.args = {"tessaron", "where?", "x"};
  std::string line(80, ' ');
  std::int32_t n = 0;
  EXPECT_EQ(stop_text([&] { cmd_line(*f, n, line); }), "Stop - Program terminated.");
  EXPECT_EQ(f.screen(), (std::vector<std::string>{"", "Executable location:  /opt/tools/bin/tessaron"}));
}
