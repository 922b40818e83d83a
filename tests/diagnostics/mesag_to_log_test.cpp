#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "diagnostics/mesag_to_log.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using tessaron::testing::stop_text;

namespace {

std::vector<std::string> file_lines(const FakeRun& f, const std::string& path) {
  return tessaron::testing::lines_of(f.disk.content(path));
}

// The lines a log file holds so far: its unit is closed first, so that everything is written out.
std::vector<std::string> log_lines(FakeRun& f, const std::string& path = "mesg2log.err") {
  f->files.close(f->log.lu);
  return file_lines(f, path);
}

}  // namespace

TEST(MesagToLog, StampedLines) {
  struct Case {
    const char* opt;
    DateTime at;
    const char* line;
  } cases[] = {
      {"w/time", {1991, 3, 7, 14, 5, 9, 0}, "*Err, at 14:05:09 on 03/07/91."},
      {"w/time12hr", {1991, 3, 7, 14, 5, 9, 0}, "*Err, at 14:05:09 (02:05:09 PM) on 03/07/91."},
      {"w/time12hr", {2004, 12, 25, 0, 30, 0, 0}, "*Err, at 00:30:00 (00:30:00 AM) on 12/25/04."},
      {"w/time12hr", {2004, 12, 25, 12, 0, 0, 0}, "*Err, at 12:00:00 (12:00:00 PM) on 12/25/04."},
      {"w/time12hr", {2004, 12, 25, 11, 59, 59, 0}, "*Err, at 11:59:59 (11:59:59 AM) on 12/25/04."},
      {"w/time12hr", {2000, 1, 2, 23, 1, 2, 0}, "*Err, at 23:01:02 (11:01:02 PM) on 01/02/00."},
      {"w/time 12hr", {1991, 3, 7, 14, 5, 9, 0}, "*Err, at 14:05:09 on 03/07/91."},
      {" ", {1991, 3, 7, 14, 5, 9, 0}, "*Err"},
      {"w/tim", {1991, 3, 7, 14, 5, 9, 0}, "*Err"},
  };
  for (const auto& c : cases) {
    FakeRun f;
    f.clock.t = c.at;
    mesag_to_log(*f, "*Err   ", c.opt, 2);
    // The first line offers the log unit to the router, so the line reaches the log file too.
    EXPECT_TRUE(f.shown(c.line)) << c.opt;
    EXPECT_EQ(log_lines(f), std::vector<std::string>{c.line}) << c.opt;
  }
}

TEST(MesagToLog, StampIsLocalTimeFromTheTimeZoneFile) {
  FakeRun f;
  f.platform.settings.drives['C'] = "/tz";
  f.disk.put("/tz/TimeZone.PC", "PC clock time zone:GMT\nStd -08 00  P\n");
  f.clock.t = {1991, 3, 7, 4, 5, 9, 0};
  mesag_to_log(*f, "*Err", "w/time", 0);
  EXPECT_TRUE(f.shown("*Err, at 20:05:09 on 03/06/91."));
}

// A stamped line is at most 124 characters; a longer one is announced and cut to 123.
TEST(MesagToLog, LongStampedTextsAreCut) {
  struct Case {
    const char* opt;
    std::size_t n, kept;
  } cases[] = {
      {"w/time", 98, 98}, {"w/time", 99, 97}, {"w/time", 200, 97}, {"w/time12hr", 84, 84}, {"w/time12hr", 85, 83}};
  for (const auto& c : cases) {
    FakeRun f;
    f.clock.t = {1991, 3, 7, 14, 5, 9, 0};
    std::string text(c.n, 'a');
    text[0] = 'b';
    mesag_to_log(*f, text, c.opt, 1);
    const std::string stamp = std::string(c.opt) == "w/time" ? "14:05:09" : "14:05:09 (02:05:09 PM)";
    const std::string line = text.substr(0, c.kept) + ", at " + stamp + " on 03/07/91.";
    std::vector<std::string> want{line};
    if (c.kept < c.n) {
      EXPECT_EQ(line.size(), 123u);
      want.insert(want.begin(), "Mesag too long: b" + std::string(29, 'a'));
    }
    EXPECT_EQ(log_lines(f), want) << c.opt << " " << c.n;
  }
}

TEST(MesagToLog, PlainLineIsCutTo125) {
  FakeRun f;
  mesag_to_log(*f, std::string(130, 'x'), " ", 1);
  EXPECT_EQ(log_lines(f), std::vector<std::string>{std::string(125, 'x')});
}

// With the run report designated first, log lines go where the where-code sends them and the
// log file is created but stays empty.
TEST(MesagToLog, WhereCodesWithTheReportDesignatedFirst) {
  FakeRun f;
  tessaron::testing::designate_report(*f);
  mesag_to_log(*f, "three", " ", 3);
  mesag_to_log(*f, "zero", " ", 0);
  mesag_to_log(*f, "one", " ", 1);
  mesag_to_log(*f, "two", " ", 2);
  EXPECT_EQ(f.screen(), (std::vector<std::string>{"three", "zero", "two"}));
  f->files.close(20);
  EXPECT_EQ(file_lines(f, "Tessaron.log"), (std::vector<std::string>{"three", "one", "two"}));
  EXPECT_TRUE(f.disk.has("mesg2log.err"));
  EXPECT_EQ(log_lines(f), std::vector<std::string>{});
}

TEST(MesagToLog, InitializationNamesTheLogFile) {
  struct Case {
    const char* opt;
    const char* file;
    bool closed_after;
  } cases[] = {
      {"mylog.txt/", "mylog.txt", true},
      {"mylog.txt", "mylog.txt", false},
      {"  ", "mesg2log.err", false},
      {"/", "mesg2log.err", true},
      // The name is cut to 40 characters.
      {"abcdefghij0123456789abcdefghij0123456789.log", "abcdefghij0123456789abcdefghij0123456789", false},
  };
  for (const auto& c : cases) {
    FakeRun f;
    mesag_to_log(*f, "Initialize", c.opt, -30);
    mesag_to_log(*f, "first", " ", 1);
    EXPECT_EQ(f->files.is_open(30), !c.closed_after) << c.opt;
    mesag_to_log(*f, "second", " ", 1);
    f->files.close(30);
    EXPECT_EQ(file_lines(f, c.file), (std::vector<std::string>{"first", "second"})) << c.opt;
  }
}

TEST(MesagToLog, ControlCalls) {
  FakeRun f;
  mesag_to_log(*f, "open", " ", 10);
  const std::int32_t lu = f->log.lu;
  EXPECT_TRUE(f->files.is_open(lu));
  mesag_to_log(*f, "closeit", " ", 10);
  EXPECT_FALSE(f->files.is_open(lu));
  mesag_to_log(*f, "again", " ", 1);
  EXPECT_TRUE(f->files.is_open(lu));
  EXPECT_TRUE(f.screen().empty());
  mesag_to_log(*f, "flush", " ", 10);
  EXPECT_EQ(f.screen(), std::vector<std::string>{"Bad kontrol=10 call to mesag_to_log"});
  EXPECT_EQ(log_lines(f), (std::vector<std::string>{"again", "Bad kontrol=10 call to mesag_to_log"}));
}

// The "open" control call's trace shows what it found before it opened the file.
TEST(MesagToLog, OpenControlCallTracesTheStateItFound) {
  FakeRun f;
  f->log.ktest = 1;
  mesag_to_log(*f, "open", " ", 10);
  EXPECT_TRUE(f->files.is_open(f->log.lu));
  mesag_to_log(*f, "open", " ", 10);
  const std::vector<std::string> want = {">>In mesag_to_log: open,  ,          10",
                                         "Log file open: F",
                                         "On open of logFile, ier=          1",
                                         "<< LV mesag_to_log;lu Opn:F",
                                         ">>In mesag_to_log: open,  ,          10",
                                         "Log file open: T",
                                         "<< LV mesag_to_log;lu Opn:T"};
  EXPECT_EQ(f.screen(), want);
}

// A log file that cannot be opened is shown at every trace level; a created one only in a trace.
TEST(MesagToLog, OpenOfTheLogFileIsShownWhenItFails) {
  struct Case {
    bool directory;  // a directory stands where the log file would be
    std::int32_t ktest;
    bool shown;
  } cases[] = {{true, 0, true}, {true, 1, true}, {false, 0, false}, {false, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory ? "directory" : "missing") + " ktest " + std::to_string(c.ktest));
    FakeRun f;
    if (c.directory) f.disk.mkdir("mesg2log.err");
    f->log.ktest = c.ktest;
    mesag_to_log(*f, "line", " ", 0);
    EXPECT_EQ(f.shown(c.directory ? "On open of logFile, ier=          8" : "On open of logFile, ier=          1"),
              c.shown);
    EXPECT_TRUE(f.shown("line"));  // the line is still sent
  }
}

TEST(MesagToLog, Kontrol4StopsAfterTheLine) {
  FakeRun f;
  EXPECT_EQ(stop_text([&] { mesag_to_log(*f, "last words", " ", 4); }), "Stop - Program terminated.");
  EXPECT_EQ(f.screen(), (std::vector<std::string>{"last words", "Stopping.."}));
  // Both lines reach the output file as well (here the log file, designated by the first call).
  EXPECT_EQ(log_lines(f), (std::vector<std::string>{"last words", "Stopping.."}));
}

TEST(MesagToLog, SetKtestReachesTheRouterAndTheOpener) {
  FakeRun f;
  mesag_to_log(*f, "Set ktest  ", " ", 1);
  EXPECT_EQ(f->log.ktest, 1);
  EXPECT_EQ(f->mesag.ktest, 1);
  EXPECT_EQ(f->open_file_state.ktest, 1);
  EXPECT_EQ(f->opnfil_state.ktest, 0);
  EXPECT_FALSE(f->log.initialized);

  f->mesag.ktest = 0;  // the router's own trace lines are not looked at here
  f.con.lines.clear();
  mesag_to_log(*f, "hello", " ", 0);
  EXPECT_EQ(f.screen().front(), ">>In mesag_to_log: hello,  ,           0");
  EXPECT_TRUE(f.shown("Log file open: F"));
  EXPECT_TRUE(f.shown("On open of logFile, ier=          1"));
  EXPECT_EQ(f.screen().back(), "<< Leaving mesag_to_log;lu Opn:T");
}
