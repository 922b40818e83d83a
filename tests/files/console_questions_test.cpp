/*
 * Checks the console question helpers and the file lookup against a FakeRun, whose keyboard is a
 * list of queued replies and whose screen is a list of lines. The question tests queue replies,
 * make the call, then compare the result with the table and, where it matters, the lists left
 * behind. A fresh FakeRun for each question keeps replies and screen lines of one case out of the
 * next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/console_questions.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using Lines = std::vector<std::string>;

TEST(ConsoleQuestions, AskYes_is_no_only_for_a_reply_beginning_with_n) {
  struct Case {
    Lines keyboard;
    bool want;
  } cases[] = {
      {{""}, true},  {{}, true},     {{" n"}, true}, {{"y"}, true},     {{"x"}, true},
      {{"7"}, true}, {{"n"}, false}, {{"N"}, false}, {{"nope"}, false}, {{"No way"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyboard.empty() ? "<end of input>" : '"' + c.keyboard[0] + '"');
    FakeRun f;
    f.con.keyboard = c.keyboard;
    EXPECT_EQ(ask_yes(*f, "Go on?"), c.want);
    // The reply has to be taken off the queue, or the next question would receive it.
    EXPECT_TRUE(f.con.keyboard.empty());
    // Only the end of input takes the caller's answer for no reply.
    FakeRun g;
    g.con.keyboard = c.keyboard;
    EXPECT_EQ(ask_yes(*g, "Go on?", false), c.keyboard.empty() ? false : c.want);
  }
}

// Only leading slashes become empty lines: "/ a/b " gives one empty line and then " a/b ", with
// the inner slash and the leading blank kept.
TEST(ConsoleQuestions, Question_shows_slashes_as_empty_lines_and_ends_in_one_blank) {
  struct Case {
    const char* question;
    Lines screen;
  } cases[] = {
      {"Go on?", {"Go on? "}},   {"Go on?     ", {"Go on? "}}, {"//Go on?  ", {"", "", "Go on? "}},
      {"/ a/b ", {"", " a/b "}}, {"//", {"", "", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    FakeRun f;
    ask_yes(*f, c.question);
    EXPECT_EQ(f.con.lines, c.screen);
    FakeRun g;
    ask_reply(*g, c.question, 5);
    EXPECT_EQ(g.con.lines, c.screen);
  }
}

// The cut at 40 comes before the padding: fifty characters asked for at length 50 come back as the
// first 40 and ten blanks.
TEST(ConsoleQuestions, AskReply_keeps_40_characters_cut_or_padded_to_the_callers_length) {
  const std::string fifty = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  struct Case {
    Lines keyboard;
    std::size_t len;
    std::string want;
  } cases[] = {
      {{fifty}, 40, fifty.substr(0, 40)},
      {{fifty}, 50, fifty.substr(0, 40) + std::string(10, ' ')},
      {{fifty}, 1, "0"},
      {{"yes"}, 6, "yes   "},
      {{}, 4, "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    FakeRun f;
    f.con.keyboard = c.keyboard;
    EXPECT_EQ(ask_reply(*f, "Command?", c.len), c.want);
  }
}

TEST(ConsoleQuestions, UpperCase_folds_only_a_to_z_before_the_trailing_blanks) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"abc/def  ", "ABC/DEF  "},
      {"Mixed 09,_.Z", "MIXED 09,_.Z"},
      {"\xe9t\xe9 \xe0", "\xe9T\xe9 \xe0"},  // accented letters stay as they are
      {"   ", "   "},
      {"", ""},
  };
  // Each case is copied because upper_case changes its argument in place.
  for (Case c : cases) {
    SCOPED_TRACE(c.text);
    upper_case(c.text);
    EXPECT_EQ(c.text, c.want);
  }
}

TEST(ConsoleQuestions, FileExists_follows_the_name_rules_and_ignores_open_units) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("sub/data.txt", "x\n");
  EXPECT_TRUE(file_exists(r, "sub/data.txt   "));
  EXPECT_TRUE(file_exists(r, "SUB\\DATA.TXT"));
  EXPECT_FALSE(file_exists(r, "data.txt"));
  EXPECT_FALSE(file_exists(r, "sub/other.txt"));
  ASSERT_EQ(r.files.open(30, "sub/data.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  EXPECT_TRUE(file_exists(r, "sub/data.txt"));
}
