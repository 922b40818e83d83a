#include "diagnostics/mesag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/file_layer.h"
#include "platform/text/fields.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::designate_report;
using testing::FakeRun;
using Lines = std::vector<std::string>;

constexpr const char* kNotSet = "*Mesag: Output file not set, see \"_error.msg\" for messages.";
constexpr const char* kWritten = "--- Error message(s) written on:  3/03/91 at  9:05:07";
constexpr const char* kAdded = "--- Error message(s) added to existing file on:  3/03/91 at  9:05:07";

// A number as a free-form line shows it: right-aligned in 11 columns.
std::string num(long long v) { return right_field(v, 11); }

// The lines of a file on the memory disk, after closing the unit that writes it.
Lines file_lines(FakeRun& f, std::int32_t unit, const std::string& name) {
  f->files.close(unit);
  return testing::lines_of(f.disk.content(name));
}

// A run whose report Tessaron.log is open on unit 20 and designated to the router.
struct Reported : FakeRun {
  Reported() {
    clock.t = {1991, 3, 3, 9, 5, 7, 0};
    designate_report(run);
  }
  Lines report() { return file_lines(*this, 20, "Tessaron.log"); }
};

TEST(MesagRouting, WhereCodesChooseScreenAndFile) {
  struct Case {
    std::int32_t iwhere;
    bool screen, file;
  } cases[] = {{0, true, false}, {2, true, true}, {1, false, true}, {3, false, true}, {77, false, true}};
  for (const Case& c : cases) {
    Reported f;
    mesag(*f, "hello", c.iwhere);
    EXPECT_EQ(f.con.lines, c.screen ? Lines{"hello"} : Lines{}) << c.iwhere;
    EXPECT_EQ(f.report(), c.file ? Lines{"hello"} : Lines{}) << c.iwhere;
    EXPECT_FALSE(f.disk.has("_error.msg")) << c.iwhere;
  }
}

TEST(MesagRouting, FirstCallDesignatesAndLaterInitializationsAreIgnored) {
  Reported f;
  EXPECT_TRUE(f.con.lines.empty());
  mesag(*f, "Initialize again", 2);
  mesag(*f, "Initialize", -30);
  mesag(*f, "plain", -1);
  std::int32_t n = 0;
  mesag(*f, "Get lu", n);
  EXPECT_EQ(n, 20);
  mesag(*f, "Initializex", 0);  // only the first ten characters count
  EXPECT_EQ(f.con.lines, Lines{});
  mesag(*f, "initialize", 2);  // letter case counts
  EXPECT_EQ(f.con.lines, Lines{"initialize"});
  EXPECT_EQ(f.report(), Lines{"initialize"});
}

TEST(MesagRouting, OrdinaryFirstCallLeavesNoOutputFile) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.clock.t = {1991, 3, 3, 9, 5, 7, 0};
  mesag(r, "Initialize", 0);
  mesag(r, "Initialize", -15);  // too late to designate anything
  EXPECT_EQ(r.files.open(15, "Tessaron.log", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  mesag(r, "to file", 1);
  mesag(r, "to both", 2);
  mesag(r, "screen only", 0);
  EXPECT_EQ(f.con.lines, Lines({"Initialize", kNotSet, kNotSet, "to both", "screen only"}));
  // The message file is closed after each message (before anything here closes it), so every
  // message has its own header.
  EXPECT_EQ(r.mesag.msg_lu, 14);
  EXPECT_FALSE(r.files.is_open(14));
  EXPECT_EQ(file_lines(f, 15, "Tessaron.log"), Lines{});
  EXPECT_EQ(file_lines(f, r.mesag.msg_lu, "_error.msg"), Lines({kWritten, "to file", kAdded, "to both"}));
}

TEST(MesagRouting, ClosedOutputFileSendsMessagesToTheMessageFile) {
  Reported f;
  f.disk.put("_error.msg", "old line\n");  // left by an earlier run
  mesag(*f, "before close", 1);
  f->files.close(20);
  mesag(*f, "//after close", 2);
  EXPECT_EQ(f.con.lines, Lines({"  ", "after close"}));  // no "not set" line
  EXPECT_EQ(file_lines(f, 20, "Tessaron.log"), Lines{"before close"});
  EXPECT_EQ(file_lines(f, f->mesag.msg_lu, "_error.msg"), Lines({"old line", kAdded, "   ", "after close"}));
}

// Once the report is closed, every message that reaches the message file has exactly one header
// of its own, whatever its kind, and the first one creates the file.
TEST(MesagRouting, EachMessageAfterTheReportClosesHasOneHeader) {
  Reported f;
  f->files.close(20);
  mesag(*f, "one", 1);
  mesag(*f, "/two", 2);
  mesag(*f, "\\held ", 1);
  mesag(*f, "joined", 1);
  mesag(*f, "screen", 0);
  mesag(*f, "last", 3);
  EXPECT_EQ(file_lines(f, f->mesag.msg_lu, "_error.msg"),
            Lines({kWritten, "one", kAdded, "  ", "two", kAdded, "heldjoined", kAdded, "last"}));
  EXPECT_EQ(f.con.lines, Lines({" ", "two", "screen"}));
}

TEST(MesagMarkers, HeldTextIsJoinedToTheNextAndRoutedByIt) {
  {
    Reported f;
    mesag(*f, "\\abc", 2);
    EXPECT_EQ(f.con.lines, Lines{});
    mesag(*f, "def", 0);
    EXPECT_EQ(f.con.lines, Lines{"abcdef"});
    EXPECT_EQ(f.report(), Lines{});
  }
  {
    Reported f;
    mesag(*f, "\\one ", 0);
    mesag(*f, "\\two", 0);
    mesag(*f, "three", 1);
    mesag(*f, "four", 1);  // the buffer starts afresh after a written line
    EXPECT_EQ(f.con.lines, Lines{});
    EXPECT_EQ(f.report(), Lines({"onetwothree", "four"}));
  }
}

TEST(MesagMarkers, LeadingSlashesBecomeOneBlankLine) {
  struct Case {
    std::string text;
    Lines screen, file;
  } cases[] = {
      {"//Title", {"  ", "Title"}, {"   ", "Title"}},
      {"/", {" ", ""}, {"  ", ""}},
      {"a/b", {"a/b"}, {"a/b"}},
      // However many slashes, the screen shows one empty line (of blanks); the file's blank line
      // goes on in a second line past 80 blanks.
      {std::string(79, '/') + "x", {std::string(79, ' '), "x"}, {std::string(80, ' '), "x"}},
      // At most 100 slashes are counted; the others are part of the message.
      {std::string(120, '/') + "x",
       {std::string(100, ' '), std::string(20, '/') + "x"},
       {std::string(80, ' '), std::string(21, ' '), std::string(20, '/') + "x"}},
  };
  for (const Case& c : cases) {
    Reported f;
    mesag(*f, c.text, 2);
    EXPECT_EQ(f.con.lines, c.screen) << c.text;
    EXPECT_EQ(f.report(), c.file) << c.text;
  }
}

TEST(MesagMarkers, SlashesAreNotCountedInWhatALongerLineLeft) {
  Reported f;
  mesag(*f, "/////x", 1);
  mesag(*f, "//", 1);
  EXPECT_EQ(f.report(), Lines({"      ", "x", "   ", ""}));
}

TEST(MesagLengths, NoTextIsCutOrBrokenOnTheScreen) {
  const std::string t79 = std::string(78, 'a') + "z";
  const std::string t140 = std::string(139, 'b') + "z";
  // A path of 200 characters in a message: one screen line, and the report's line as ever.
  std::string path = "/data";
  while (path.size() < 200) path += "/station-" + std::to_string(path.size());
  path.resize(200);
  const std::string named = "Stop, file not found: " + path;
  struct Case {
    std::string text;
    Lines screen, file;
  } cases[] = {
      {t79, {t79}, {t79}},
      {t140, {t140}, {t140}},
      {named, {named}, {named}},
      {"//" + named, {"  ", named}, {"   ", named}},
      {"   ", {" "}, {" "}},
      {"", {" "}, {" "}},
      {"  lead  ", {"  lead"}, {"  lead"}},
  };
  for (const Case& c : cases) {
    Reported f;
    mesag(*f, c.text, 2);
    EXPECT_EQ(f.con.lines, c.screen) << c.text.size();
    EXPECT_EQ(f.report(), c.file) << c.text.size();
  }
}

TEST(MesagLengths, AHeldTextAndItsCompletionAreJoinedWhole) {
  Reported f;
  mesag(*f, "\\" + std::string(136, 'h'), 0);
  mesag(*f, "tail", 1);
  EXPECT_EQ(f.con.lines, Lines{});
  EXPECT_EQ(f.report(), Lines{std::string(136, 'h') + "tail"});
}

TEST(MesagRequests, GetLuAndSetKtest) {
  Reported f;
  std::int32_t n = -7;
  mesag(*f, "Get lu  ", n);
  EXPECT_EQ(n, 20);
  std::int32_t level = 1;
  mesag(*f, "Set ktest", level);
  EXPECT_EQ(f.con.lines, Lines{});  // the request itself traces at the old level
  mesag(*f, "hi", 2);
  EXPECT_EQ(f.con.lines, Lines({">> In mesag - iwhere,text= " + num(2) + ", hi", "hi",
                                "writeTofile: lu,iwhere=" + num(20) + " " + num(2), "Unit " + num(20) + " is open: T",
                                "<< Leaving mesag.."}));
  f.con.lines.clear();
  mesag(*f, "\\held ", 0);  // a held text leaves without the leaving line
  mesag(*f, "Set ktest", 0);
  EXPECT_EQ(f.con.lines, Lines({">> In mesag - iwhere,text= " + num(0) + ", \\held ",
                                ">> In mesag - iwhere,text= " + num(0) + ", Set ktest"}));
  EXPECT_EQ(f.report(), Lines{"hi"});
}

// The typed requests behave as their texts do, on a designated report and with none at all.
TEST(MesagRequests, TypedRequestsDoWhatTheirTextsDo) {
  for (const bool designated : {true, false}) {
    FakeRun typed, texts;
    typed.clock.t = texts.clock.t = {1991, 3, 3, 9, 5, 7, 0};
    if (designated) {
      mesag_designate(*typed, 20);
      mesag(*texts, "Initialize", -20);
    }
    std::int32_t by_text = -1;
    mesag(*texts, "Get lu", by_text);
    EXPECT_EQ(mesag_output_unit(*typed), by_text) << designated;
    mesag(*texts, "Get lu", by_text);
    EXPECT_EQ(mesag_output_unit(*typed), by_text) << designated;
    EXPECT_EQ(by_text, designated ? 20 : 14);
    mesag_set_trace(*typed, 1);
    std::int32_t level = 1;
    mesag(*texts, "Set ktest", level);
    mesag(*typed, "hi", 1);
    mesag(*texts, "hi", 1);
    EXPECT_EQ(typed.con.lines, texts.con.lines) << designated;
    EXPECT_EQ(typed->mesag.lu, texts->mesag.lu) << designated;
    EXPECT_EQ(typed->mesag.ktest, 1) << designated;
  }
}

TEST(MesagRequests, FailedGetLuOpensTheMessageFileAsOutput) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.clock.t = {1991, 3, 3, 9, 5, 7, 0};
  std::int32_t n = 99;
  mesag(r, "Get lu", n);
  EXPECT_EQ(n, 99);
  EXPECT_EQ(f.con.lines, Lines({"*Err: Rqst to get lu from mesag(), but not set",
                                "*Mesag: Output file not set, see \"_error.msg\" for messages"}));
  mesag(r, "Get lu", n);  // the message file's unit is now the output unit
  EXPECT_EQ(n, 14);
  EXPECT_FALSE(r.mesag.output_set);
  // File-directed messages go on that unit, where the header already is; the file is never
  // opened on a second unit.
  mesag(r, "first", 1);
  mesag(r, "second", 2);
  EXPECT_EQ(r.mesag.msg_lu, -1);
  EXPECT_EQ(f.con.lines.back(), "second");
  EXPECT_EQ(file_lines(f, 14, "_error.msg"), Lines({kWritten, "first", "second"}));
  // Once the caller has closed it, messages reach the file through the message-file unit.
  mesag(r, "third", 1);
  EXPECT_EQ(file_lines(f, r.mesag.msg_lu, "_error.msg"), Lines({kWritten, "first", "second", kAdded, "third"}));
  EXPECT_EQ(r.mesag.msg_lu, 15);
}

TEST(MesagMessageFile, HeaderStampAndTrace) {
  struct Case {
    DateTime t;
    std::string stamp;
  } cases[] = {
      {{1991, 3, 3, 9, 5, 7, 0}, " 3/03/91 at  9:05:07"},
      {{2007, 12, 31, 23, 59, 58, 99}, "12/31/07 at 23:59:58"},
      {{2000, 1, 9, 0, 0, 0, 0}, " 1/09/00 at  0:00:00"},
  };
  for (const Case& c : cases) {
    FakeRun f;
    f.clock.t = c.t;
    std::int32_t lu = -1;
    EXPECT_EQ(open_error_msg_file(*f, lu, 1), 0);
    EXPECT_EQ(lu, 14);
    EXPECT_TRUE(f->files.is_open(14));  // left open
    EXPECT_EQ(f.con.lines, Lines{"(open_error_msg_file: lu=" + num(14) + ")"});
    EXPECT_EQ(file_lines(f, 14, "_error.msg"), Lines{"--- Error message(s) written on: " + c.stamp});
    lu = 31;  // a given unit is used as it is
    open_error_msg_file(*f, lu, 0);
    EXPECT_EQ(file_lines(f, 31, "_error.msg"), Lines({"--- Error message(s) written on: " + c.stamp,
                                                      "--- Error message(s) added to existing file on: " + c.stamp}));
    EXPECT_EQ(f.con.lines.size(), 1u);
  }
}

TEST(MesagMessageFile, OpenFailureDropsHeaderAndMessage) {
  {
    FakeRun f;
    f.disk.mkdir("_error.msg");  // exists, cannot be opened
    mesag(*f, "lost", 2);
    EXPECT_EQ(f.con.lines, Lines({kNotSet, "*Mesag: iostat!=0:" + num(21), "lost", "*Mesag: iostat!=0:" + num(21)}));
  }
  {
    FakeRun f;
    f.disk.nodes[""].dir = false;  // nothing can be created
    mesag(*f, "lost", 1);
    EXPECT_EQ(f.con.lines, Lines({kNotSet, "*Mesag: iostat ne 0: " + num(2), "*Mesag: iostat ne 0: " + num(2)}));
    EXPECT_FALSE(f.disk.has("_error.msg"));
  }
}

}  // namespace
}  // namespace tessaron
