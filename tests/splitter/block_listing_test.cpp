// ctest labels: split
// The block listing when a record file cannot be read to its end: what was read is listed, the
// file's message says where the reading failed, and the next file is listed in full.
#include "splitter/block_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failing_disk.h"
#include "support/fake_run.h"
#include "support/record_file.h"

namespace tessaron {
namespace {

using testing::chan_block;
using testing::FailingDisk;
using testing::record_file;

TEST(BlockListing, AReadErrorEndsOnlyThatFile) {
  const std::string one = record_file({chan_block(1)});
  struct Case {
    const char* what;
    std::size_t fail_after;  // bytes of each file read before the failure
    const char* message;
  };
  const Case cases[] = {
      {"in a header", one.size() + 20, "*a.v2: read error in the header of block 2, I/O status 5"},
      // Line 12 of the second block is its second data line.
      {"in a data line", one.size() + one.find("    1001.0") + 3,
       "*a.v2: read error at line 12 of block 2, I/O status 5"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    testing::RunOn<FailingDisk> g;
    g.disk.put("a.v2", record_file({chan_block(1), chan_block(2), chan_block(3)}));
    g.disk.put("b.v2", one);  // shorter than the failing point: read in full
    g.disk.fail_after = k.fail_after;
    list_blocks(*g, {"a.v2", "b.v2"}, ListingForm::Csv);
    const std::vector<std::string> want = {
        "file,block,volume,station_channel,channel_file,data_lines,end_line,header_line_1",
        "a.v2,1,2,1,chan001.v2,3,yes,CORRECTED ACCELEROGRAM",
        k.message,
        "b.v2,1,2,1,chan001.v2,3,yes,CORRECTED ACCELEROGRAM",
    };
    EXPECT_EQ(g.screen(), want);
    EXPECT_FALSE(g.run.files.is_open(14));  // the listing's unit is closed after each file
  }
}

}  // namespace
}  // namespace tessaron
