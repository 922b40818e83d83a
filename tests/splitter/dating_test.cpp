#include "splitter/dating.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_run.h"
#include "splitter/splitter.h"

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
  date_channel_file(r, "chan001.v2", "03/05/93", "14:07:08 ", 0);
  date_channel_file(r, "chan002.v2", "03/05/93", "14:07:08 ", 0);
  // A record file written in the later of the two instants of a local time the clock shows twice.
  date_channel_file(r, "chan003.v2", "11/05/23", "01:30:08 ", 1);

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
    date_channel_file(r, "chan001.v2", "03/05/93", "14:07:08 ", 0);
    date_channel_file(r, "chan002.v2", "03/05/93", "14:07:08 ", 0);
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
  date_channel_file(r, "chan***.v2", "12/31/99", "23:59:58 ", 0);
  EXPECT_TRUE(r.splitter().dating().dating);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[2], "fd chan***.v2 /D:12/31/99 /T23:59:58  >nul");
}

}  // namespace
}  // namespace tessaron
