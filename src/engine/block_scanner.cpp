#include "engine/block_scanner.h"

#include <algorithm>

#include "platform/text/text.h"

namespace tessaron {

bool any_text(const std::string* lines, int n) {
  for (int i = 0; i < n; ++i)
    if (lines[i].find_first_not_of(" \x1a") != std::string::npos) return true;
  return false;
}

BlockHead BlockScanner::next_header() {
  BlockHead h;
  h.block = ++block_;
  std::string_view line;
  IoStatus st = IoStatus::Ok;
  int got = 0;
  while (got < kBlockHeaderLines && (st = reader_.next(line)) == IoStatus::Ok) {
    assign(header_[got], line);
    if (h.block == 1 && got == 0) crlf_ = reader_.last_crlf();
    ++got;
  }
  if (io_failed(st)) {
    h.kind = BlockHead::Kind::ReadError;
    h.status = st;
    return h;
  }
  if (io_at_end(st)) {
    h.kind = BlockHead::Kind::Tail;
    h.lines = got;
    h.cut = any_text(header_, got);
    return h;
  }
  if (h.block > kMaxBlocksPerFile) {
    h.kind = BlockHead::Kind::TooMany;
    return h;
  }
  h.volume = block_volume(header_[0]);
  if (h.volume < 0) {
    h.kind = BlockHead::Kind::NotRecord;
    return h;
  }
  h.station_line = station_line(h.volume);
  const std::optional<std::int32_t> number = station_channel(header_[h.station_line - 1], h.bad_field);
  if (!number) {
    h.kind = BlockHead::Kind::BadStation;
    return h;
  }
  h.sta_chn = *number;
  return h;
}

BlockBody BlockScanner::read_body(bool trace) {
  line41_.clear();
  std::string_view line;
  bool ended = false;
  IoStatus st = IoStatus::Ok;
  int iline = kBlockHeaderLines + 1;
  for (; trace && iline <= std::min(41, kMaxBlockLine); ++iline) {
    st = reader_.next(line);
    if (st != IoStatus::Ok) break;
    if (iline == 41) line41_ = fixed(line, kRecordLineLen);
    if (line.starts_with("/&")) {
      ended = true;
      break;
    }
  }
  if (st == IoStatus::Ok && !ended) st = reader_.next_to_end(iline, kMaxBlockLine, line, ended);
  BlockBody b;
  b.line = iline;
  b.data_lines = iline - (kBlockHeaderLines + 1);
  b.status = st;
  b.end = io_failed(st)   ? BlockBody::End::ReadError
          : io_at_end(st) ? BlockBody::End::EndOfFile
          : ended         ? BlockBody::End::EndLine
                          : BlockBody::End::NoEndLine;
  return b;
}

}  // namespace tessaron
