#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "diagnostics/cmd_line.h"
#include "platform/text/text.h"
#include "support/child.h"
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
      {{"tessaron", "*.v2", "ktest=1"}, "tessaron *.v2 ktest=1"},  // a pattern shows as typed
      {{"tessaron", "../station data/a b.v2"}, "tessaron '../station data/a b.v2'"},
      {{"tessaron", "my dir/*.v2"}, "tessaron 'my dir/*.v2'"},
      {{"tessaron", "it's.v2", "a$b;c|d&e.v2"}, "tessaron 'it'\\''s.v2' 'a$b;c|d&e.v2'"},
      {{"tessaron", "st\nother.v2", "tab\there"}, "tessaron $'st\\nother.v2' $'tab\\there'"},
      // In $'...' a backslash is escaped beside a tab; other control characters take three octal
      // digits, so that a letter after one is no digit of it.
      {{"tessaron", "a\\\tb.v2", "it's\r"}, "tessaron $'a\\\\\\tb.v2' $'it\\'s\\r'"},
      {{"tessaron",
        "esc\x1b"
        "Ab.v2",
        "del\x7f"},
       "tessaron $'esc\\033Ab.v2' $'del\\177'"},
      // The program's name is quoted like every word.
      {{"/usr/bin/te\nss", "st.v2"}, "$'te\\nss' st.v2"},
      {{"/opt/bin/my prog", "st.v2"}, "'my prog' st.v2"},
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

// The record pastes back: a shell given the rebuilt line hands the program the same words.
// Every shell takes the single-quoted form; the $'...' form of a word with a control character
// is taken by bash and by any shell that knows that form.
TEST(CmdLine, TheRecordedLineGivesAShellTheSameWords) {
  const std::vector<std::string> words = {
      "a\\\tb.v2",    "it's.v2",  "a$b;c|d&e.v2", "st\nother.v2",
      "esc\033Ab.v2",  // the escape, then a letter that a hexadecimal escape would take in
      "del\x7f",      "x\\'y\tz", "back\\slash",  "\"dq\"",       "`id`",     "!x", "~",
      "#h",           "{a,b}",    "[ab]",         "a b",          "Ñandú.v2", "-x", "CR\r"};
  const auto control = [](const std::string& w) {
    return std::any_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  };
  for (const std::string shell : {"/bin/bash", "/bin/sh"}) {
    if (::access(shell.c_str(), X_OK) != 0) continue;
    SCOPED_TRACE(shell);
    std::vector<std::string> args = {"/usr/bin/printf", "%s\\0"};
    for (const std::string& w : words)
      if (shell == "/bin/bash" || !control(w)) args.push_back(w);
    FakeRun f;
    tessaron::testing::designate_report(*f);
    const Recovered got = recover(f, args);
    tessaron::testing::ChildPlan plan;
    plan.argv = {shell, "-c", std::string(trimmed(got.line))};
    const tessaron::testing::ChildResult ran = tessaron::testing::run_child(plan);
    ASSERT_EQ(ran.status, 0) << got.line << ran.out;
    std::vector<std::string> back;
    for (std::size_t at = 0; at < ran.out.size();) {
      const std::size_t end = ran.out.find('\0', at);
      back.push_back(ran.out.substr(at, end - at));
      at = end == std::string::npos ? ran.out.size() : end + 1;
    }
    EXPECT_EQ(back, std::vector<std::string>(args.begin() + 2, args.end())) << got.line;
  }
}
