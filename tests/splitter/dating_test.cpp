// ctest labels: split
#include "splitter/dating.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "splitter/run_driver.h"
#include "splitter/splitter.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_run.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::FakeRun;

constexpr FileStamp kWritten{2024, 6, 1, 10, 0, 0};

// With the real interpreter, whose fd answers the help request, the first channel file brings the
// test, the test file is removed, and every channel file takes the given date and time, and the
// record file's fold.
TEST(DatingTest, ToolAvailableDatesEveryFileAfterOneTest) {
  FakeRun f;
  tessaron::Run& r = *f;
  std::vector<std::string> commands;
  r.runner = [&](std::string_view c) {
    commands.emplace_back(c);
    return r.interpreter.run(c);
  };
  f.disk.put("chan001.v2", "a\n", kWritten);
  f.disk.put("chan002.v2", "b\n", kWritten);
  f.disk.put("chan003.v2", "c\n", kWritten);
  date_channel_file(r, r.splitter().dating(), "chan001.v2", "03/05/93", "14:07:08 ", 0, 1993);
  date_channel_file(r, r.splitter().dating(), "chan002.v2", "03/05/93", "14:07:08 ", 0, 1993);
  // A record file written in the later of the two instants of a local time the clock shows twice.
  date_channel_file(r, r.splitter().dating(), "chan003.v2", "11/05/23", "01:30:08 ", 1, 2023);

  EXPECT_TRUE(r.splitter().dating().dating);
  EXPECT_FALSE(f.disk.has("txt_from.fd"));
  const std::vector<std::string> expected = {
      "fd /? >txt_from.fd",
      "del txt_from.fd",
      "fd chan001.v2 /D:03/05/93 /T14:07:08  >nul",
      "fd chan002.v2 /D:03/05/93 /T14:07:08  >nul",
      "fd chan003.v2 /D:11/05/23 /T01:30:08  /2 >nul",
  };
  EXPECT_EQ(commands, expected);
  const struct {
    const char* name;
    std::vector<int> stamp;  // date, time and fold
  } dated[] = {
      {"chan001.v2", {1993, 3, 5, 14, 7, 8, 0}},
      {"chan002.v2", {1993, 3, 5, 14, 7, 8, 0}},
      {"chan003.v2", {2023, 11, 5, 1, 30, 8, 1}},
  };
  for (const auto& d : dated) {
    const FileStamp s = f.disk.stat(d.name).mtime;
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second, s.fold}), d.stamp) << d.name;
  }
}

// A tool that cannot be run, or whose first help line lacks "Date", leaves dating off for the run;
// the test is not repeated and a test file that came into being stays.
TEST(DatingTest, ToolNotAvailable) {
  struct Case {
    const char* what;
    const char* test_file;  // content the tool leaves in txt_from.fd; null for none
  };
  const Case cases[] = {
      {"nothing written", nullptr},
      {"empty test file", ""},
      {"help without the word", "usage: fd name\nDate on the second line\n"},
      {"word in the wrong case", "sets the DATE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun f;
    tessaron::Run& r = *f;
    std::vector<std::string> commands;
    r.runner = [&](std::string_view cmd) {
      commands.emplace_back(cmd);
      if (c.test_file && cmd == "fd /? >txt_from.fd") f.disk.put("txt_from.fd", c.test_file);
      return 1;
    };
    date_channel_file(r, r.splitter().dating(), "chan001.v2", "03/05/93", "14:07:08 ", 0, 1993);
    date_channel_file(r, r.splitter().dating(), "chan002.v2", "03/05/93", "14:07:08 ", 0, 1993);
    EXPECT_FALSE(r.splitter().dating().dating);
    EXPECT_FALSE(r.splitter().dating().pending);
    EXPECT_EQ(commands, std::vector<std::string>{"fd /? >txt_from.fd"});
    EXPECT_EQ(f.disk.has("txt_from.fd"), c.test_file != nullptr);
    EXPECT_FALSE(r.files.is_open(14));
  }
}

TEST(DatingTest, WordAnywhereOnTheFirstLineCounts) {
  FakeRun f;
  tessaron::Run& r = *f;
  std::vector<std::string> commands;
  r.runner = [&](std::string_view cmd) {
    commands.emplace_back(cmd);
    if (cmd == "fd /? >txt_from.fd") f.disk.put("txt_from.fd", "File Dater 1.0: sets the Date\r\n");
    return 0;
  };
  date_channel_file(r, r.splitter().dating(), "chan***.v2", "12/31/99", "23:59:58 ", 0, 1999);
  EXPECT_TRUE(r.splitter().dating().dating);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[2], "fd chan***.v2 /D:12/31/99 /T23:59:58  >nul");
}

// The tool reads two digits as 1980 to 2079: those years keep the command as it was; every
// other year goes in four digits, and one that four digits cannot hold is not dated at all.
TEST(DatingTest, TheCommandCarriesTheYearInFourDigitsOutside1980To2079) {
  struct Case {
    const char* date;  // the record file's two-digit date, as the report shows it
    int fold;
    std::optional<std::int32_t> year;
    const char* command;     // null: no command is run
    std::vector<int> stamp;  // date, time and fold of the channel file after
  } cases[] = {
      {"01/01/80", 0, 1980, "fd chan001.v2 /D:01/01/80 /T14:07:08  >nul", {1980, 1, 1, 14, 7, 8, 0}},
      {"12/31/79", 0, 2079, "fd chan001.v2 /D:12/31/79 /T14:07:08  >nul", {2079, 12, 31, 14, 7, 8, 0}},
      {"01/01/80", 0, 2080, "fd chan001.v2 /D:01/01/2080 /T14:07:08  >nul", {2080, 1, 1, 14, 7, 8, 0}},
      {"06/15/85", 0, 2085, "fd chan001.v2 /D:06/15/2085 /T14:07:08  >nul", {2085, 6, 15, 14, 7, 8, 0}},
      {"03/04/50", 0, 2150, "fd chan001.v2 /D:03/04/2150 /T14:07:08  >nul", {2150, 3, 4, 14, 7, 8, 0}},
      {"12/31/79", 0, 1979, "fd chan001.v2 /D:12/31/1979 /T14:07:08  >nul", {1979, 12, 31, 14, 7, 8, 0}},
      {"06/15/70", 0, 1970, "fd chan001.v2 /D:06/15/1970 /T14:07:08  >nul", {1970, 6, 15, 14, 7, 8, 0}},
      {"01/01/01", 0, 1, "fd chan001.v2 /D:01/01/0001 /T14:07:08  >nul", {1, 1, 1, 14, 7, 8, 0}},
      {"12/31/99", 0, 9999, "fd chan001.v2 /D:12/31/9999 /T14:07:08  >nul", {9999, 12, 31, 14, 7, 8, 0}},
      // The fold goes after the time's field as with two digits.
      {"11/04/85", 1, 2085, "fd chan001.v2 /D:11/04/2085 /T14:07:08  /2 >nul", {2085, 11, 4, 14, 7, 8, 1}},
      // A date that could not be read goes as it stands.
      {"03/05/93", 0, std::nullopt, "fd chan001.v2 /D:03/05/93 /T14:07:08  >nul", {1993, 3, 5, 14, 7, 8, 0}},
      // Beyond four digits: the file keeps the date of its writing.
      {"12/31/99", 0, 0, nullptr, {2024, 6, 1, 10, 0, 0, 0}},
      {"03/15/44", 0, -44, nullptr, {2024, 6, 1, 10, 0, 0, 0}},
      {"01/01/00", 0, 10000, nullptr, {2024, 6, 1, 10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " of " + (c.year ? std::to_string(*c.year) : "no year"));
    FakeRun f;
    tessaron::Run& r = *f;
    std::vector<std::string> commands;
    r.runner = [&](std::string_view cmd) {
      commands.emplace_back(cmd);
      return r.interpreter.run(cmd);
    };
    f.disk.put("chan001.v2", "a\n", kWritten);
    date_channel_file(r, r.splitter().dating(), "chan001.v2", c.date, "14:07:08 ", c.fold, c.year);
    std::vector<std::string> expected = {"fd /? >txt_from.fd", "del txt_from.fd"};
    if (c.command) expected.push_back(c.command);
    EXPECT_EQ(commands, expected);
    const FileStamp s = f.disk.stat("chan001.v2").mtime;
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second, s.fold}), c.stamp);
    EXPECT_TRUE(f.screen().empty());
  }
}

// A whole run on the memory disk: the channel files take the record file's stamp to the even
// second in every year, while the report keeps its two-digit columns. A year that no date text
// can carry is told, and the files keep the date of their writing.
TEST(DatingTest, AWholeRunDatesTheChannelFilesInEveryYear) {
  struct Case {
    FileStamp written;
    const char* dated;       // the report's "Dated" columns
    std::vector<int> stamp;  // of every channel file: date, time and fold
    bool note;
  } cases[] = {
      {{2085, 6, 15, 12, 34, 57}, "06/15/85 12:34:56", {2085, 6, 15, 12, 34, 56, 0}, false},
      {{2150, 3, 4, 10, 0, 1}, "03/04/50 10:00:00", {2150, 3, 4, 10, 0, 0, 0}, false},
      {{1970, 6, 15, 12, 0, 0}, "06/15/70 12:00:00", {1970, 6, 15, 12, 0, 0, 0}, false},
      {{1993, 3, 5, 14, 7, 9}, "03/05/93 14:07:08", {1993, 3, 5, 14, 7, 8, 0}, false},
      {{2085, 11, 4, 1, 30, 9, 1}, "11/04/85 01:30:08", {2085, 11, 4, 1, 30, 8, 1}, false},
      {{12345, 6, 15, 12, 0, 0}, "06/15/45 12:00:00", {2024, 6, 1, 10, 0, 0, 0}, true},
  };
  const std::string note = "Note: st.v2 is dated in a year outside 1 to 9999,";
  const std::string note2 = "      its channel files will have today's date";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dated);
    MemoryDisk disk;
    FakeConsole con;
    FakeClock clock;
    Platform p{disk, disk, con, clock, testing::split_settings(), {"tessaron", "st.v2"}, ""};
    disk.put("st.v2", testing::station({1, 2}), c.written);
    disk.now = kWritten;  // the time of the run, which a channel file left undated keeps
    EXPECT_EQ(run_program(p, [](tessaron::Run& r) { run_tessaron(r); }), 0);
    for (const char* chan : {"chan001.v2", "chan002.v2"}) {
      const FileStamp s = disk.stat(chan).mtime;
      EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second, s.fold}), c.stamp) << chan;
    }
    const std::string log = disk.content("Tessaron.log");
    EXPECT_NE(log.find("\n       st.v2            " + std::string(c.dated) + "      2 single-channel files\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find(note + "\n" + note2 + "\n") != std::string::npos, c.note) << log;
    EXPECT_EQ(testing::has_line(con.lines, note), c.note);
    EXPECT_EQ(testing::has_line(con.lines, note2), c.note);
    EXPECT_FALSE(disk.has("SplitWas.bad"));
  }
}

}  // namespace
}  // namespace tessaron
