#include "splitter/split_report.h"

#include <initializer_list>
#include <string>

#include "diagnostics/mesag.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

// The report's lines go to the unit the message router writes its messages to, so report lines
// and messages stand in the order in which they arise. Should no report unit be open, the lines
// go through the router to wherever its file-directed messages go, so that they are not lost.
// Write statuses are not examined here: the router writes to the same unit and would meet the
// same failure.
void report(Run& r, std::initializer_list<std::string_view> lines) {
  const std::int32_t lu = mesag_output_unit(r);
  const bool open = lu >= 0 && r.files.is_open(lu);
  for (std::string_view line : lines) {
    if (open) {
      r.files.write_line(lu, line);
    } else {
      mesag(r, line.empty() ? std::string_view(" ") : line, kToFile);
    }
  }
}

// Places s at column col (counted from 1) of line, widening the line as needed.
void at(std::string& line, std::size_t col, std::string_view s) {
  if (line.size() < col - 1 + s.size()) line.resize(col - 1 + s.size(), ' ');
  line.replace(col - 1, s.size(), s);
}

}  // namespace

void write_report_header(Run& r) {
  std::string title, underline, heads;
  at(title, 31, "Split Files Report");
  at(underline, 31, "------------------");
  at(heads, 11, "File");
  at(heads, 30, "Dated");
  at(heads, 52, "Split Into");
  report(r, {"", title, underline, "", heads});
}

namespace {

// The record file's own name: a row names the file, and the directory part, given once on the
// command line, would push every name of a pattern out of its column alike. Both "\" and "/"
// end a directory part, and so does the colon of a drive letter.
std::string_view own_name(std::string_view name) {
  std::size_t start = name.find_last_of("\\/");
  start = start == std::string_view::npos ? 0 : start + 1;
  if (start == 0 && name.size() >= 2 && name[1] == ':') start = 2;
  return name.substr(start);
}

}  // namespace

// Columns: the name from 8, the date in 25-32, the time in 34-42, the count right-justified in
// 46-48, then the words. A name of more than 16 characters, which would reach the date, is
// written whole and followed by one blank, and the rest of the row moves along with it, so that
// the row always reads by blanks.
void write_report_line(Run& r, std::string_view name, std::string_view file_date, std::string_view file_time,
                       std::int32_t count) {
  constexpr std::size_t kNameCols = 17;  // columns 8 to 24
  const std::string_view own = own_name(trimmed(name));
  std::string line(7, ' ');
  line += own.size() < kNameCols ? fixed(own, kNameCols) : std::string(own) + " ";
  const std::size_t shift = line.size() - (7 + kNameCols);  // how far the rest of the row moves
  at(line, 25 + shift, fixed(file_date, 8));
  at(line, 34 + shift, fixed(file_time, 9));
  at(line, 46 + shift, right_field(count, 3));
  at(line, 49 + shift, " single-channel files");
  report(r, {line, ""});
}

}  // namespace tessaron
