// ctest labels: split
#include "splitter/split_report.h"

#include <gtest/gtest.h>

#include "diagnostics/mesag.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::FakeRun;

// Checks the text that write_report_header and write_report_line put into the run's report, byte
// for byte on the fake disk. Each test designates a report file, writes through the run's units,
// closes the unit and only then compares the content.
TEST(SplitReportTest, HeaderAndFileLinesStandInTheirColumns) {
  FakeRun f;
  tessaron::Run& r = *f;
  testing::designate_report(r);
  write_report_header(r);
  write_report_line(r, "ABC.V2      ", "03/05/93", "14:07:08 ", 12);
  write_report_line(r, "B.V1", "12/31/99", "23:59:58 ", 3);
  r.files.close(20);

  // The blanks that pad the first name to 12 are not counted: both names fill 17 places, so the
  // dates line up, and the counts 12 and 3 end in the same column.
  const std::string expected =
      "\n"
      "                              Split Files Report\n"
      "                              ------------------\n"
      "\n"
      "          File               Dated                 Split Into\n"
      //        1234567890123456789012345678901234567890123456789
      "       ABC.V2           03/05/93 14:07:08     12 single-channel files\n"
      "\n"
      "       B.V1             12/31/99 23:59:58      3 single-channel files\n"
      "\n";
  EXPECT_EQ(f.disk.content("Tessaron.log"), expected);
  // Report rows go to the report file alone, with no echo on the screen.
  EXPECT_TRUE(f.screen().empty());
}

TEST(SplitReportTest, TheRowNamesTheFileWithoutItsDirectoryAndLongNamesPushTheRestAlong) {
  const std::string rest = "03/05/93 14:07:08     16 single-channel files";
  struct Case {
    std::string name, row;
  } cases[] = {
      {"CE89324.V2", "       CE89324.V2       " + rest},
      {"../data/CE89324.V2", "       CE89324.V2       " + rest},
      {"c:\\data\\CE89324.V2", "       CE89324.V2       " + rest},
      {"c:CE89324.V2", "       CE89324.V2       " + rest},
      {"sixteen_chars.v2", "       sixteen_chars.v2 " + rest},
      {"seventeen_char.v2", "       seventeen_char.v2 " + rest},
      {"/a b/a thirty character name.v2", "       a thirty character name.v2 " + rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh run for each case keeps the log down to a single row.
    FakeRun f;
    tessaron::Run& r = *f;
    testing::designate_report(r);
    write_report_line(r, c.name, "03/05/93", "14:07:08 ", 16);
    r.files.close(20);
    EXPECT_EQ(f.disk.content("Tessaron.log"), c.row + "\n\n");
  }
}

TEST(SplitReportTest, LinesTakeTheRoutersUnitAndFollowItsMessages) {
  FakeRun f;
  tessaron::Run& r = *f;
  testing::designate_report(r, 33, "other.log");
  mesag(r, "before", 1);
  write_report_line(r, "X.V2", "01/01/00", "00:00:00 ", 1);
  mesag(r, "after", 1);
  r.files.close(33);
  // The empty line after the row belongs to the row, since mesag's own lines have none.
  EXPECT_EQ(f.disk.content("other.log"),
            "before\n       X.V2             01/01/00 00:00:00      1 single-channel files\n\nafter\n");
}

}  // namespace
}  // namespace tessaron
