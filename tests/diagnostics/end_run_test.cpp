#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/end_run.h"
#include "diagnostics/nerrmsg.h"
#include "run_program.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::designate_report;

namespace {

struct Ended {
  std::vector<std::string> screen;
  std::string report;  // Tessaron.log; empty when missing
  std::string log;     // mesg2log.err; "<none>" when the run made none
};

// A whole run that ends at once with "Bad words", after designating the report when asked to.
Ended end_with(Reach reach, bool report) {
  MemoryDisk disk;
  FakeConsole con;
  FakeClock clock;
  clock.t = {1991, 3, 7, 4, 5, 9, 0};
  Settings settings;
  settings.drives['C'] = "/tz";
  Platform platform{disk, disk, con, clock, settings, {"tessaron"}, ""};
  disk.put("/tz/TimeZone.PC", "PC clock time zone:GMT\nStd -08 00  P\n");
  bool went_on = false;
  EXPECT_EQ(run_program(platform,
                        [&](Run& r) {
                          if (report) designate_report(r);
                          end_run(r, "Bad words", reach);
                          went_on = true;
                        }),
            0);
  EXPECT_FALSE(went_on);
  return {con.lines, disk.content("Tessaron.log"), disk.has("mesg2log.err") ? disk.content("mesg2log.err") : "<none>"};
}

}  // namespace

// Each way of ending a run, by what its text reached: the screen, the report and the log file.
TEST(EndRun, EachWayReachesWhatItSays) {
  const std::string stamped = "Bad words, at 20:05:09 on 03/06/91.";
  struct Case {
    Reach reach;
    bool report;
    std::vector<std::string> screen;
    std::string report_text, log;
  } cases[] = {
      {Reach::Screen, true, {"Bad words"}, "", "<none>"},
      {Reach::ScreenAndReport, true, {"Bad words"}, "Bad words\n", "<none>"},
      {Reach::Error, true, {"Bad words", "*Terminating*", " "}, "Bad words\n*Terminating*\n", "<none>"},
      {Reach::Log, true, {"Bad words", "Stopping..", kDefaultStopText}, "Bad words\nStopping..\n", ""},
      {Reach::TimedLog, true, {stamped, "Stopping..", kDefaultStopText}, stamped + "\nStopping..\n", ""},
      // With no report designated the log file is the router's output, and takes the lines.
      {Reach::Log, false, {"Bad words", "Stopping..", kDefaultStopText}, "", "Bad words\nStopping..\n"},
  };
  for (const auto& c : cases) {
    const Ended e = end_with(c.reach, c.report);
    const int way = static_cast<int>(c.reach);
    EXPECT_EQ(e.screen, c.screen) << way;
    EXPECT_EQ(e.report, c.report_text) << way;
    EXPECT_EQ(e.log, c.log) << way;
  }
}

// A fatal error goes through the error counter: it carries the caller's name the counter was set
// up with, and is counted.
TEST(EndRun, ErrorIsCountedUnderTheCallersName) {
  tessaron::testing::FakeRun f;
  designate_report(*f);
  nerrmsg(*f, "split/till 20/ abort: 30", -1);
  const std::string text = tessaron::testing::stop_text([&] { end_run(*f, "Bad words", Reach::Error); });
  EXPECT_EQ(text, " ");
  EXPECT_TRUE(f.shown("Bad words (split)"));
  EXPECT_EQ(nerrmsg(*f, "", kErrQuery), 1);
}
