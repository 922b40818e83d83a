// Reading a record file block by block by the one set of block rules: ten header lines, the
// volume named by header line 1, the station-channel field, the data lines up to the end line
// ("/&") by line 100000, and what may follow the last block. The scanner only tells what it
// found; whoever reads the file (the split, the block listing) decides what to show or write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/block_header.h"
#include "engine/record_reader.h"
#include "platform/io_status.h"

namespace tessaron {

// What the scanner found where a block's header was to be.
struct BlockHead {
  enum class Kind {
    Block,       // a block's header: volume, station line and station-channel number below
    Tail,        // the file ended before ten more header lines (lines read, cut: any with text)
    ReadError,   // the file could not be read (status)
    TooMany,     // a block past the most a record file holds
    NotRecord,   // header line 1 names no volume
    BadStation,  // the station-channel field is no number (bad_field, on station_line)
  };
  Kind kind = Kind::Block;
  int block = 0;                   // the block's number, counted from 1
  int lines = 0;                   // Tail: the header lines read
  bool cut = false;                // Tail: those lines hold text, a block cut short
  IoStatus status = IoStatus::Ok;  // ReadError: the reader's status
  int volume = -1;                 // Block, BadStation
  int station_line = 0;            // Block, BadStation: the header line (from 1) of the station field
  std::int32_t sta_chn = 0;
  std::string_view bad_field;  // BadStation: the field as it stands, in header(station_line)
};

// How a block's data lines ended.
struct BlockBody {
  enum class End { EndLine, EndOfFile, ReadError, NoEndLine };
  End end = End::EndLine;
  int line = 0;                    // the end line's number, or that of the line that could not be read
  IoStatus status = IoStatus::Ok;  // ReadError: the reader's status
  long data_lines = 0;             // lines between the header and the end line (or where the block ended)
};

class BlockScanner {
 public:
  explicit BlockScanner(RecordReader& reader) : reader_(reader) {
    for (std::string& h : header_) h.assign(kRecordLineLen, ' ');
  }

  // The scan goes on after `blocks` blocks read elsewhere (the next header read is block
  // blocks + 1), of a file whose first line ended in CRLF where crlf is set. Before any header
  // is read.
  void start_after(int blocks, bool crlf) {
    block_ = blocks;
    if (blocks > 0) crlf_ = crlf;
  }
  // Reads the next block's ten header lines and tells what they are. After anything but a
  // Block the scan is over.
  BlockHead next_header();
  // Reads the block's data lines through its end line. With trace set, line 41 is kept for
  // line41 (the lines up to it are read one by one).
  BlockBody read_body(bool trace);

  // Header line i (from 1) of the block read last, 80 characters.
  const std::string& header(int i) const { return header_[i - 1]; }
  const std::string* header_lines() const { return header_; }
  // Whether the file's first line ended in CRLF.
  bool first_crlf() const { return crlf_; }
  // Line 41 of the block read last, 80 characters, when read_body kept it; empty otherwise.
  const std::string& line41() const { return line41_; }

 private:
  RecordReader& reader_;
  std::string header_[kBlockHeaderLines];
  std::string line41_;
  int block_ = 0;
  bool crlf_ = false;
};

// True when one of the lines holds text. Blanks are nothing, and so is the end-of-file mark
// (Ctrl-Z) that DOS programs put after the last line of a text file.
bool any_text(const std::string* lines, int n);

}  // namespace tessaron
