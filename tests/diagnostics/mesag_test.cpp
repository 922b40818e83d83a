#include "diagnostics/mesag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::FakeRun;
using Lines = std::vector<std::string>;

TEST(MesagRouting, InitializeDesignatesTheOutputUnit) {
  FakeRun f;
  tessaron::Run& r = *f;
  mesag(r, "Initialize", -15);
  EXPECT_TRUE(f.con.lines.empty());
  ASSERT_EQ(r.files.open(15, "Tessaron.log", OpenStatus::Unknown, Position::Start, Access::Write), 0);
  mesag(r, "x", 2);
  r.files.close(15);
  EXPECT_EQ(f.con.lines, Lines({"x"}));
  EXPECT_EQ(f.disk.content("Tessaron.log"), "x\n");
}

TEST(MesagRouting, NoOutputFileGoesToTheMessageFile) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.clock.t = {1991, 3, 3, 9, 5, 7, 0};
  mesag(r, "one", 1);
  mesag(r, "two", 2);
  EXPECT_EQ(f.con.lines, Lines({"*Mesag: Output file not set, see \"_error.msg\" for messages.",
                                "*Mesag: Output file not set, see \"_error.msg\" for messages.", "two"}));
  EXPECT_EQ(f.disk.content("_error.msg"),
            "--- Error message(s) written on:  3/03/91 at  9:05:07\none\n"
            "--- Error message(s) added to existing file on:  3/03/91 at  9:05:07\ntwo\n");
}

}  // namespace
}  // namespace tessaron
