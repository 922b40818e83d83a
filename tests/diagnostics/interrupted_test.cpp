// An interrupt noted ends the run at the next point that looks for it, as a stop: in a wait, at
// once; with the report open, in the report too, naming the channel file being written.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "diagnostics/interrupted.h"
#include "files/system_call.h"
#include "platform/interrupts.h"
#include "support/fake_interrupts.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::FakeRun;
using testing::stop_text;

TEST(Interrupted, AWaitEndsAtOnceAndNothingIsSaidBeforeTheReport) {
  FakeRun t;
  FakeInterrupts irq;
  t.platform.interrupts = &irq;
  wait_secs(*t, 5.0f);  // not caught yet: no interrupt is noted
  EXPECT_EQ(t.clock.steady, 5'000'000'000);
  irq.catch_them();
  irq.signal = SIGTERM;
  const std::int64_t before = t.clock.steady;
  EXPECT_EQ(stop_text([&] { wait_secs(*t, 10.0f); }), "*Interrupted by SIGTERM; stop");
  EXPECT_EQ(t.clock.steady, before) << "it waited";
  EXPECT_EQ(t->failure.signal, SIGTERM);
  EXPECT_FALSE(t.disk.has("_error.msg"));
}

TEST(Interrupted, TheReportNamesTheSignalAndTheChannelFileBeingWritten) {
  for (const bool writing : {false, true}) {
    SCOPED_TRACE(writing);
    FakeRun t;
    FakeInterrupts irq;
    irq.catch_them();
    t.platform.interrupts = &irq;
    testing::designate_report(*t);
    stop_if_interrupted(*t);  // none yet
    irq.signal = SIGHUP;
    if (writing) t->failure.writing = "chan033.v2";
    EXPECT_EQ(stop_text([&] { stop_if_interrupted(*t); }), "Stop - Program terminated.");
    std::vector<std::string> want = {"*Interrupted by SIGHUP", "Stop - Program terminated."};
    if (writing) want.insert(want.begin() + 1, "*Channel file chan033.v2 is incomplete");
    t->files.close_all();
    EXPECT_EQ(testing::lines_of(t.disk.content("Tessaron.log")), want);
    EXPECT_EQ(t->failure.cause, "*Interrupted by SIGHUP");
  }
}

}  // namespace
}  // namespace tessaron
