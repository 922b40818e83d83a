#include "files/nextlu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/file_layer.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::designate_report;
using testing::FakeRun;
using testing::stop_text;
using Lines = std::vector<std::string>;

constexpr const char* kFatal = "Fatal err in nextlu(), no unit available";

void open_on(tessaron::Run& r, std::int32_t unit) {
  ASSERT_EQ(r.files.open(unit, "u" + std::to_string(unit), OpenStatus::Unknown, Position::Start, Access::Write),
            IoStatus::Ok);
}

TEST(NextluUnits, NumbersRiseAndAreNeverHandedOutTwice) {
  FakeRun f;
  tessaron::Run& r = *f;
  EXPECT_EQ(nextlu(r), 14);
  EXPECT_EQ(nextlu(r), 15);  // nothing was opened on 14
  open_on(r, 16);
  open_on(r, 17);
  EXPECT_EQ(nextlu(r), 18);  // open units are passed over
  r.files.close(16);
  EXPECT_EQ(nextlu(r), 19);  // and not tried again once closed
  EXPECT_EQ(r.nextlu.next, 20);
}

TEST(NextluUnits, FileOpenOnTheNextNumberIsSkipped) {
  FakeRun f;
  tessaron::Run& r = *f;
  r.nextlu.next = 15;
  open_on(r, 15);
  EXPECT_EQ(nextlu(r), 16);
  EXPECT_EQ(r.nextlu.next, 17);
}

TEST(NextluUnits, RunEndsWhenNoUnitIsLeft) {
  {
    // Every number handed out, every file closed again: 50 was the last.
    FakeRun f;
    tessaron::Run& r = *f;
    designate_report(r, 5);
    for (std::int32_t n = 14; n <= 50; ++n) ASSERT_EQ(nextlu(r), n);
    EXPECT_EQ(stop_text([&] { nextlu(r); }), "Stop - Program terminated.");
    EXPECT_EQ(f.con.lines, Lines{kFatal});
    r.files.close(5);
    EXPECT_EQ(f.disk.content("Tessaron.log"), std::string(kFatal) + "\n");
  }
  {
    // Files open on every number still to be tried, and no output file: the message reaches the
    // screen, and nothing is written for want of a unit for the message file.
    FakeRun f;
    tessaron::Run& r = *f;
    r.nextlu.next = 40;
    for (std::int32_t n = 40; n <= 50; ++n) open_on(r, n);
    EXPECT_EQ(stop_text([&] { nextlu(r); }), "Stop - Program terminated.");
    EXPECT_EQ(f.con.lines, Lines({"*Mesag: Output file not set, see \"_error.msg\" for messages.", kFatal}));
    EXPECT_FALSE(f.disk.has("_error.msg"));
  }
}

}  // namespace
}  // namespace tessaron
