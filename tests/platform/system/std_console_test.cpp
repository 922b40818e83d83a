// ctest labels: process
// The real console on streams that are no terminal: a prompt's screen line is ended by the next
// keyboard read, as a terminal's echo of the typed line end would end it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hardening/child.h"
#include "hardening/record_files.h"
#include "platform/console.h"
#include "platform/system/real_platform.h"
#include "support/scratch_dir.h"

namespace {

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

}  // namespace

TEST(StdConsole, PromptLineEndsAtTheReadWhateverTheInputHolds) {
  struct Case {
    const char* input;
    bool got;  // read_line's result
    const char* reply;
  } cases[] = {
      {"", false, ""},           // end of input
      {"\n", true, ""},          // an empty line, as for the pause
      {"yes\r\n", true, "yes"},  // a CRLF line
      {"no line end", true, "no line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(in && out);
    std::fputs(c.input, in);
    std::rewind(in);
    {
      tessaron::StdConsole con(out, in);
      con.line("first");
      con.prompt("Go on? ");
      std::string reply = "old";
      EXPECT_EQ(con.read_line(reply), c.got);
      EXPECT_EQ(reply, c.reply);
      con.line("next");
      // A read with no prompt before it ends no line.
      con.read_line(reply);
      con.line("last");
      con.flush();
    }
    EXPECT_EQ(contents(out), "first\nGo on? \nnext\nlast\n");
    std::fclose(in);
    std::fclose(out);
  }
}

#ifdef TESSARON_BIN

TEST(StdConsole, PauseOfATracedWildcardRunIsALineOfItsOwn) {
  using namespace tessaron::hardening;
  tessaron::testing::ScratchDir dir;
  write("a.v2", station({1}));
  // Standard input is /dev/null: the pause reads the end of input at once.
  const ChildResult r = run_child(tessaron_in(dir.path(), {"*.v2", "ktest=3"}));
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.lines(), "Paused. Press Enter to continue."));
  EXPECT_TRUE(fs::exists("chan001.v2"));
}

#endif
