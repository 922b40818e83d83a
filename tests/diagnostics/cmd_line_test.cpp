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

TEST(CmdLine, LongWordsAreCutAndAFullLineIsReported) {
  FakeRun f;
  tessaron::testing::designate_report(*f);
  const std::string long_word(40, 'a');  // taken to 35 characters
  Recovered got = recover(f, {"tessaron", long_word, long_word, long_word});
  EXPECT_EQ(static_cast<int>(got.result), 1);
  // The name and two cut words fill 80 columns; the third word finds no place left.
  const std::string want = "tessaron " + std::string(35, 'a') + " " + std::string(35, 'a');
  EXPECT_EQ(got.line, fixed(want, 80));
  ASSERT_EQ(f.screen().size(), 1u);
  EXPECT_EQ(f.screen()[0], "*Array too short in cmd_line; incomplete recovery*");

  FakeRun g;
  got = recover(g, {"tessaron", "abcdefghij"}, 12);  // the word is cut at the end of the line
  EXPECT_EQ(got.line, "tessaron abc");
  EXPECT_EQ(static_cast<int>(got.result), 1);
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
