// ctest labels: split
// The block scanner's outcomes: what it tells of each block and of how a file ends, on record
// files made to measure.
#include <gtest/gtest.h>

#include <string>

#include "engine/block_scanner.h"
#include "engine/split_fill.h"
#include "engine/split_steps.h"
#include "platform/dos/file_layer.h"
#include "platform/text/text.h"
#include "support/fake_run.h"
#include "support/record_file.h"

using namespace tessaron;
using namespace tessaron::testing;

namespace {

// Scans content to its end and tells each outcome in a few words.
std::string scanned(const std::string& content, bool* crlf = nullptr) {
  FakeRun r;
  r.disk.put("in.v2", content);
  EXPECT_EQ(r->files.open(20, "in.v2", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  WindowPool windows(3, 1024);  // small windows, so that blocks cross their edges
  RecordReader reader(*r->files.stream(20), windows);
  BlockScanner scan(reader);
  std::string out;
  for (;;) {
    const BlockHead h = scan.next_header();
    switch (h.kind) {
      case BlockHead::Kind::Tail:
        if (crlf) *crlf = scan.first_crlf();
        return out + "tail " + std::to_string(h.lines) + (h.cut ? " cut" : "");
      case BlockHead::Kind::ReadError:
        return out + "read error";
      case BlockHead::Kind::TooMany:
        return out + "too many at " + std::to_string(h.block);
      case BlockHead::Kind::NotRecord:
        return out + "not a record file";
      case BlockHead::Kind::BadStation:
        return out + "bad field \"" + std::string(h.bad_field) + "\" on line " + std::to_string(h.station_line);
      case BlockHead::Kind::Block:
        break;
    }
    const BlockBody b = scan.read_body(false);
    out += "v" + std::to_string(h.volume) + "/" + std::to_string(h.sta_chn) + " " + std::to_string(b.data_lines);
    switch (b.end) {
      case BlockBody::End::EndLine:
        out += " end " + std::to_string(b.line) + ", ";
        continue;
      case BlockBody::End::EndOfFile:
        return out + " eof at " + std::to_string(b.line);
      case BlockBody::End::NoEndLine:
        return out + " no end line";
      case BlockBody::End::ReadError:
        return out + " read error at " + std::to_string(b.line);
    }
  }
}

}  // namespace

TEST(BlockScanner, OutcomesOfEachBlockAndOfTheFilesEnd) {
  Block no_end = chan_block(5);
  no_end.end = "";
  Block bad = chan_block(5);
  bad.c67 = "x1";
  Block raw = chan_block(9, 2, 0);
  Block unknown = chan_block(5);
  unknown.first = "FILTERED ACCELEROGRAM";
  Block endless = chan_block(5, 0);
  endless.end = "";
  endless.data.assign(kMaxBlockLine - kBlockHeaderLines, "1");
  struct Case {
    const char* what;
    std::string content;
    const char* want;
  } cases[] = {
      {"empty", "", "tail 0"},
      {"two blocks", station({5, 7}), "v2/5 3 end 14, v2/7 3 end 14, tail 0"},
      {"a volume 0 block", record_file({raw}), "v0/9 2 end 13, tail 0"},
      {"blanks and a Ctrl-Z after the last block", station({5}) + "   \n\x1a\n", "v2/5 3 end 14, tail 2"},
      {"a block cut short", station({5}) + "CORRECTED\nmore\n\x1a\n", "v2/5 3 end 14, tail 3 cut"},
      {"a header cut short", "CORRECTED\n", "tail 1 cut"},
      {"no end line before the end", record_file({no_end}), "v2/5 3 eof at 14"},
      {"no end line by line 100000", record_file({endless}), "v2/5 99990 no end line"},
      {"the station field no number", record_file({bad}), "bad field \"x1\" on line 8"},
      {"no volume named", station({5}) + record_file({unknown}), "v2/5 3 end 14, not a record file"},
  };
  for (const Case& c : cases) EXPECT_EQ(scanned(c.content), c.want) << c.what;

  std::string many;
  for (int k = 0; k < kMaxBlocksPerFile + 1; ++k) many += joined(block_lines(chan_block(1, 0)));
  const std::string got = scanned(many);
  EXPECT_EQ(got.substr(got.rfind(", ") + 2), "too many at 1000");
}

TEST(BlockScanner, TellsTheLineEndOfTheFirstLineAndKeepsLine41WithTheTrace) {
  bool crlf = false;
  scanned(station({5}, "\r\n"), &crlf);
  EXPECT_TRUE(crlf);
  scanned(station({5}), &crlf);
  EXPECT_FALSE(crlf);

  FakeRun r;
  r.disk.put("in.v2", record_file({chan_block(3, 40), chan_block(4, 2)}));
  EXPECT_EQ(r->files.open(20, "in.v2", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  WindowPool windows(3, 1024);
  RecordReader reader(*r->files.stream(20), windows);
  BlockScanner scan(reader);
  ASSERT_EQ(scan.next_header().kind, BlockHead::Kind::Block);
  EXPECT_EQ(scan.read_body(true).line, 51);
  EXPECT_EQ(scan.line41(), tessaron::fixed(data_line(3, 30), kRecordLineLen));
  ASSERT_EQ(scan.next_header().kind, BlockHead::Kind::Block);
  EXPECT_EQ(scan.read_body(true).line, 13);
  EXPECT_EQ(scan.line41(), "") << "a block that ends before line 41 has none";
}
