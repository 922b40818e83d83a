#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/system_call.h"
#include "platform/clock.h"
#include "platform/stop.h"
#include "platform/text/text.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using tessaron::testing::has_text;
using tessaron::testing::lines_of;
using tessaron::testing::stop_text;
using Lines = std::vector<std::string>;

namespace {

// A clock whose time passes only while the run sleeps on it, and which runs scripted events when
// their time (in hundredths since the clock started) has come, so that a test can have the batch
// runner's markers come and go at set moments while system_call polls them.
class ScriptClock : public Clock {
 public:
  DateTime now() override { return t; }
  std::int64_t steady_ns() override { return elapsed * 10'000'000; }
  void sleep_ns(std::int64_t ns) override {
    for (std::int64_t k = 0; k < std::max<std::int64_t>(1, ns / 10'000'000); ++k) {
      advance(t, 1);
      ++elapsed;
      for (auto& [when, what] : events)
        if (what && when <= elapsed) std::exchange(what, nullptr)();
    }
  }
  void after(long long hund, std::function<void()> what) { events.emplace_back(elapsed + hund, std::move(what)); }
  DateTime t{1997, 3, 14, 9, 5, 7, 0};
  long long elapsed = 0;
  std::vector<std::pair<long long, std::function<void()>>> events;
};

// A run on an in-memory disk with the script clock, and a command runner that records what it
// is given; "echo >NAME" makes the file NAME, as the interpreter does.
struct CallRun {
  MemoryDisk disk;
  FakeConsole con;
  ScriptClock clock;
  Platform platform{disk, disk, con, clock, {}, {"tessaron"}, ""};
  tessaron::Run r{platform};
  Lines commands;
  int status = 0;
  CommandRunner runner = [this](std::string_view c) {
    commands.emplace_back(c);
    if (c.rfind("echo >", 0) == 0) disk.put(r.files.host(c.substr(6)), "ECHO is on.\n");
    return status;
  };
  // The batch runner's part: takes the waiting command `take` hundredths after the ready marker
  // was made, and ends it `finish` hundredths later (a negative time: never).
  void batch_runner(long long take, long long finish) {
    runner = [this, take, finish](std::string_view c) {
      commands.emplace_back(c);
      if (c.rfind("del ", 0) == 0) {
        disk.remove(r.files.host(c.substr(4)));
        return 0;
      }
      disk.put(r.files.host(c.substr(6)), "ECHO is on.\n");
      if (take >= 0)
        clock.after(take, [this, finish] {
          disk.put(r.files.host(r.system_call.busy_name), "");
          disk.remove(r.files.host(r.system_call.ready_name));
          if (finish >= 0) clock.after(finish, [this] { disk.remove(r.files.host(r.system_call.busy_name)); });
        });
      return 0;
    };
  }
  std::int32_t call(std::string_view cmd, std::string_view type, std::int32_t ktest = 0) {
    return system_call(r, cmd, type, runner, ktest);
  }
  Lines file(const std::string& name) const { return lines_of(disk.content(name)); }
};

}  // namespace

TEST(SystemCall, CommandBeforeInitializeStopsWithOneBlank) {
  CallRun t;
  EXPECT_EQ(stop_text([&] { t.call("dir", "dos"); }), " ");
  EXPECT_TRUE(has_text(t.con.lines, "Err - system_call not initialized"));
  EXPECT_TRUE(t.commands.empty());
}

TEST(SystemCall, InitializeNamesTheFourFilesAndTouchesNone) {
  struct Case {
    const char* home;
    const char* prefix;
    bool given;
  };
  for (const Case& c : {Case{"c:\\tmp\\", "c:\\tmp\\", true}, Case{" ", "", false}, Case{"c:\\tmp", "c:\\tmp", true}}) {
    SCOPED_TRACE(c.home);
    CallRun t;
    t.call(c.home, "initialize", 1);
    const SysCallState& s = t.r.system_call;
    EXPECT_EQ(trimmed(s.bat_name), std::string(c.prefix) + "sysCall.bat");
    EXPECT_EQ(trimmed(s.log_name), std::string(c.prefix) + "sysCalls.log");
    EXPECT_EQ(trimmed(s.ready_name), std::string(c.prefix) + "BatIsRdy");
    EXPECT_EQ(trimmed(s.busy_name), std::string(c.prefix) + "sysCallr.Bsy");
    EXPECT_EQ(s.homeDirGvn, c.given);
    EXPECT_NE(s.log_lu, -1);
    EXPECT_NE(s.bat_lu, s.log_lu);
    EXPECT_TRUE(has_text(t.con.lines, std::string("  System_call initialized, homeDirGvn=") + (c.given ? "T" : "F")));
    EXPECT_EQ(t.disk.nodes.size(), 1u);  // the root only
  }
}

TEST(SystemCall, InLineCallLogsOneLineAndRunsTheCommand) {
  CallRun t;
  t.call(" ", "initialize");
  t.status = 7;
  EXPECT_EQ(t.call("dir /b /on >list.txt   ", "dos", 2), 7);
  t.status = 0;
  EXPECT_EQ(t.call("del list.txt", "dos  "), 0);
  EXPECT_EQ(t.commands, (Lines{"dir /b /on >list.txt ", "del list.txt "}));
  const Lines log = t.file("sysCalls.log");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "At 09:05:07 03/14/97, dos:[dir /b /on >list.txt]");
  EXPECT_TRUE(log[1].ends_with(", dos:[del list.txt]"));
  EXPECT_TRUE(has_text(t.con.lines, "  Executed in-line: dir /b /on >list.txt"));
  EXPECT_TRUE(has_text(t.con.lines, "  <<Leaving system_call"));
}

TEST(SystemCall, ShortDateFollowsTheLastInitializeThatSaysSo) {
  struct Case {
    std::vector<const char*> inits;
    const char* line;
  };
  for (const Case& c : {Case{{"initialize:shortdate"}, "09:05:07 03/14, dos:[echo x]"},
                        Case{{"initialize:shortdate", "initialize"}, "09:05:07 03/14, dos:[echo x]"},
                        Case{{"initialize:shortdate", "initialize:longdate"}, "At 09:05:07 03/14/97, dos:[echo x]"},
                        Case{{"initialize"}, "At 09:05:07 03/14/97, dos:[echo x]"}}) {
    SCOPED_TRACE(c.inits.back());
    CallRun t;
    for (const char* i : c.inits) t.call(" ", i);
    t.call("echo x", "dos");
    EXPECT_EQ(t.file("sysCalls.log"), Lines{c.line});
  }
}

TEST(SystemCall, BadTypeIsLoggedAndEndsTheRun) {
  for (const char* type : {"DOS", "dos +", "Dos+", "dosplus"}) {
    SCOPED_TRACE(type);
    CallRun t;
    t.call(" ", "initialize");
    stop_text([&] { t.call("echo x", type); });
    EXPECT_TRUE(has_text(t.con.lines, "**dosType bad in system_call; stop"));
    EXPECT_TRUE(t.commands.empty());
    t.r.files.close_all();  // as the end of the run does
    // A type too long for the old layout runs on in the call-log line.
    EXPECT_EQ(t.file("sysCalls.log"), Lines{std::string("At 09:05:07 03/14/97, ") + type + ":[echo x]"});
  }
}

TEST(SystemCall, UnopenableCallLogOnlyLosesItsLine) {
  CallRun t;
  t.call(" ", "initialize");
  t.disk.mkdir("sysCalls.log");
  EXPECT_EQ(t.call("echo x", "dos"), 0);
  EXPECT_EQ(t.commands, Lines{"echo x "});
}

TEST(SystemCall, HandshakeWaitsForTheBatchRunner) {
  CallRun t;
  t.call(" ", "initialize");
  t.batch_runner(100, 300);
  EXPECT_EQ(t.call("fd chan033.v2 /D:03-14-97 /T09:05:07", "dos+", 2), 0);
  EXPECT_EQ(t.commands, Lines{"echo >BatIsRdy "});
  EXPECT_EQ(t.file("sysCall.bat"), Lines{"fd chan033.v2 /D:03-14-97 /T09:05:07"});
  EXPECT_TRUE(t.file("sysCalls.log")[0].ends_with(", dos+:[fd chan033.v2 /D:03-14-97 /T09:05:07]"));
  EXPECT_TRUE(has_text(t.con.lines, "  sysCall.bat and BatIsRdy written; wait for BatIsRdy and then sysCallr"));
  EXPECT_TRUE(has_text(t.con.lines, "  secs waited for BatIsRdy to be deleted: 1.0"));
  EXPECT_TRUE(has_text(t.con.lines, "  secs waited for sysCallr.Bsy to be deleted: 3.0"));
  EXPECT_FALSE(has_text(t.con.lines, "not deleted after prior call"));
}

TEST(SystemCall, HandshakeGivesUpAfterTenSeconds) {
  struct Case {
    long long take, finish;
    const char* line;
    const char* left;  // the marker left behind, if any
  };
  // A command the batch runner never took is withdrawn: its ready marker goes with the run.
  for (const Case& c :
       {Case{-1, -1, "*In system_call, sysCallr.bat didnt start cmd batfile within 10s; stop", ""},
        Case{100, -1, "*In system_call, sysCallr.bat still running cmd batfile after 10s; stop", "sysCallr.Bsy"}}) {
    SCOPED_TRACE(c.line);
    CallRun t;
    t.call(" ", "initialize");
    t.batch_runner(c.take, c.finish);
    const long long start = t.clock.elapsed;
    stop_text([&] { t.call("echo x", "dos+"); });
    EXPECT_TRUE(has_text(t.con.lines, c.line));
    EXPECT_EQ(t.disk.has("BatIsRdy"), false);
    if (*c.left) {
      EXPECT_TRUE(t.disk.has(c.left));
    }
    const long long waited = t.clock.elapsed - start - std::max(c.take, 0LL);
    EXPECT_GE(waited, 1000);
    EXPECT_LT(waited, 1200);
  }
}

// The batch runner has 40 polls of its ready marker to take the command: taken at any moment up
// to the 40th poll, the command is run and the trace line shows the polls as seconds; taken any
// later, the run has already given up. The moments tried step through the polls one by one.
TEST(SystemCall, HandshakePollsTheReadyMarkerFortyTimes) {
  double most = 0;  // the longest wait shown for a command that was taken
  bool gave_up = false;
  for (long long take = 900; take <= 1300; take += 5) {
    SCOPED_TRACE(take);
    CallRun t;
    t.call(" ", "initialize");
    t.batch_runner(take, 1);
    try {
      EXPECT_EQ(t.call("echo x", "dos+", 2), 0);
      EXPECT_FALSE(gave_up) << "taken after an earlier moment was too late";
      const std::string shown = "  secs waited for BatIsRdy to be deleted:";
      const auto l = std::find_if(t.con.lines.begin(), t.con.lines.end(),
                                  [&](const std::string& x) { return x.starts_with(shown); });
      ASSERT_NE(l, t.con.lines.end());
      most = std::max(most, std::stod(l->substr(shown.size())));
    } catch (const Stop&) {
      EXPECT_TRUE(has_text(t.con.lines, "*In system_call, sysCallr.bat didnt start cmd batfile within 10s; stop"));
      gave_up = true;
    }
  }
  EXPECT_EQ(most, 10.0);
  EXPECT_TRUE(gave_up);
}

TEST(SystemCall, LeftOverBusyMarkerIsWaitedForUpToTenSeconds) {
  struct Case {
    long long gone;  // when the old busy marker goes; negative: never
    bool stops;
  };
  for (const Case& c : {Case{200, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.gone);
    CallRun t;
    t.call(" ", "initialize");
    t.batch_runner(100, 100);
    t.disk.put("sysCallr.Bsy", "");
    if (c.gone >= 0) t.clock.after(c.gone, [&] { t.disk.remove("sysCallr.Bsy"); });
    if (c.stops) {
      stop_text([&] { t.call("echo x", "dos+"); });
      EXPECT_TRUE(has_text(t.con.lines, "*sysCallr.Bsy file not deleted after10 s; stop"));
      EXPECT_FALSE(t.disk.has("sysCall.bat"));
      EXPECT_TRUE(t.commands.empty());
    } else {
      EXPECT_EQ(t.call("echo x", "dos+", 2), 0);
      EXPECT_TRUE(has_text(t.con.lines, "  secs waited for sysCallr.Bsy to be deleted: 1.0"));
    }
    EXPECT_TRUE(has_text(t.con.lines, "*Err - in system_call, sysCallr.bsy not deleted after prior call"));
  }
}

TEST(SystemCall, ConfirmationAtTraceLevelThree) {
  struct Case {
    const char* reply;
    bool stops;
  };
  for (const Case& c : {Case{"n", true}, Case{"no way", true}, Case{"N", false}, Case{"", false}, Case{"y", false}}) {
    SCOPED_TRACE(c.reply);
    CallRun t;
    t.call(" ", "initialize");
    t.batch_runner(10, 10);
    t.con.keyboard = {c.reply};
    if (c.stops) {
      EXPECT_EQ(stop_text([&] { t.call("echo x   ", "dos+", 3); }), "Stop - Program terminated.");
      EXPECT_TRUE(t.commands.empty());
    } else {
      EXPECT_EQ(t.call("echo x   ", "dos+", 3), 0);
      EXPECT_EQ(t.commands, Lines{"echo >BatIsRdy "});
    }
    EXPECT_TRUE(has_text(t.con.lines, "  dosCMD=\"echo x\" Ok? "));
  }
}

TEST(SystemCall, UnwritableBatchFileIsNotHandedOver) {
  CallRun t;
  t.call(" ", "initialize");
  t.batch_runner(10, 10);
  t.disk.mkdir("sysCall.bat");
  EXPECT_NE(t.call("echo x", "dos+"), 0);
  EXPECT_TRUE(t.commands.empty());
  EXPECT_FALSE(t.disk.has("BatIsRdy"));
}

TEST(SystemCall, HomeDirectoryPutsTheHandshakeFilesThere) {
  CallRun t;
  t.disk.mkdir("tmp");
  t.call("c:\\tmp\\", "initialize");
  t.batch_runner(30, 30);
  EXPECT_EQ(t.call("echo x", "dos+"), 0);
  EXPECT_EQ(t.commands, Lines{"echo >c:\\tmp\\BatIsRdy "});
  EXPECT_EQ(t.file("tmp/sysCall.bat"), Lines{"echo x"});
  EXPECT_EQ(t.file("tmp/sysCalls.log").size(), 1u);
}

// The wait is measured on the steady clock and sleeps in short steps: whatever the time of day
// does meanwhile (midnight, the autumn change back by an hour) and however early a sleep is cut
// short, it lasts what was asked, and the clock is read only once around each sleep.
TEST(WaitSecs, SleepsOnTheSteadyClock) {
  // Sets the time of day back by an hour at the first sleep, as the autumn clock change does.
  struct AutumnClock : FakeClock {
    void sleep_ns(std::int64_t ns) override {
      if (sleeps == 0) advance(t, -360000);
      FakeClock::sleep_ns(ns);
    }
  };
  // Wakes after at most 5 ms of each sleep.
  struct WokenEarly : FakeClock {
    void sleep_ns(std::int64_t ns) override { FakeClock::sleep_ns(std::min<std::int64_t>(ns, 5'000'000)); }
  };
  struct Case {
    const char* what;
    std::unique_ptr<FakeClock> clock;
    float secs;
    std::int64_t waited_ns;  // on the steady clock
    int sleeps;
  };
  Case cases[] = {
      {"across midnight", std::make_unique<FakeClock>(), 2.0f, 2'000'000'000, 200},
      {"across the autumn change", std::make_unique<AutumnClock>(), 2.0f, 2'000'000'000, 200},
      {"a poll", std::make_unique<FakeClock>(), 0.25f, 250'000'000, 25},
      {"woken early", std::make_unique<WokenEarly>(), 0.25f, 250'000'000, 50},
      {"a part of the last step", std::make_unique<FakeClock>(), 0.125f, 125'000'000, 13},
      {"nothing", std::make_unique<FakeClock>(), 0.0f, 0, 0},
      {"less than nothing", std::make_unique<FakeClock>(), -1.0f, 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock& clock = *c.clock;
    clock.t = DateTime{1997, 12, 31, 23, 59, 59, 50};
    clock.steady = 5'000'000'000;
    FakeConsole con;
    MemoryDisk disk;
    Platform p{disk, disk, con, clock, {}, {"tessaron"}, ""};
    tessaron::Run r{p};
    wait_secs(r, c.secs);
    EXPECT_EQ(clock.steady - 5'000'000'000, c.waited_ns);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_LE(clock.longest_sleep, 10'000'000) << "short steps";
    EXPECT_LE(clock.steady_readings, clock.sleeps + 2) << "no reading without a sleep between";
    EXPECT_EQ(clock.readings, 0) << "the time of day is never read";
  }
}
