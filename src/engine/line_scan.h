// Scans over the whole lines of a window of the record file: the counts and tests that the
// reader makes on long runs of lines, so that the channel job need not look at them again.
#pragma once

#include <cstddef>

#include "engine/block_header.h"

namespace tessaron {

// Whether a channel file takes the line s[0, n) unchanged, n the bytes up to its LF: at most 80
// characters, no trailing blank, and the line end the channel file uses (CRLF with crlf set,
// else LF alone). Any other line is written as its first 80 characters without trailing blanks.
inline bool taken_unchanged(const char* s, std::size_t n, bool crlf) {
  if (crlf) return n >= 1 && s[n - 1] == '\r' && n - 1 <= kRecordLineLen && (n == 1 || s[n - 2] != ' ');
  return n <= kRecordLineLen && (n == 0 || (s[n - 1] != ' ' && s[n - 1] != '\r'));
}

// What a scan of whole lines found.
struct LineScan {
  std::size_t end = 0;    // where the first line that begins with "/&" begins; the stretch's end when none does
  std::size_t lines = 0;  // LF bytes before end
  std::size_t plain = 0;  // where the first line before end not taken unchanged begins; end when none
};

// Scans b[p, q), whole lines (p at a line start, b[q - 1] an LF), for its first end line and the
// count of lines before it and, with check set, for the first line before it that a channel file
// of that line end (crlf) would not take unchanged; without check, plain is p.
LineScan scan_lines(const char* b, std::size_t p, std::size_t q, bool crlf, bool check);

}  // namespace tessaron
