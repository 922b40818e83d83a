#include "splitter/dating.h"

#include <string>

#include "files/console_questions.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::string_view kTestFile = "txt_from.fd";

// Whether the dating tool can be run: its help text, sent to the test file, must hold "Date" on
// its first line. A test file that does not come into being counts as an empty one. The test
// file is removed only when the tool answered, so a failed test leaves it behind to be looked at.
// Nothing here ends the run: a test file that cannot be opened (a directory of that name, say)
// is reported by the opener and means, as a missing tool does, that dating is not available.
bool dating_tool_answers(Run& r) {
  r.runner("fd /? >txt_from.fd");
  bool answered = false;
  if (output_exists(r, kTestFile)) {
    const std::int32_t lu = nextlu(r);
    if (open_file(r, lu, kTestFile, "input", kOpenOrReturn) != kOpenOk) return false;
    std::string line(80, ' ');
    // A failed read counts as the end of the file: no help text was seen.
    answered = r.files.read_line(lu, line) == IoStatus::Ok && line.find("Date") != std::string::npos;
    r.files.close(lu);
  }
  if (answered) r.runner("del txt_from.fd");
  return answered;
}

}  // namespace

std::optional<std::string> command_date(std::string_view file_date, std::optional<std::int32_t> year) {
  const std::string date = fixed(file_date, 8);
  if (!year || (*year >= 1980 && *year <= 2079)) return date;
  if (*year < 1 || *year > 9999) return std::nullopt;
  return date.substr(0, 6) + std::to_string(*year + 10000).substr(1);
}

// The first call of a run makes the availability test, whatever its outcome never again; when
// the tool answered, every channel file is given its record file's date and time. The statuses
// of the commands are not examined: a file left undated keeps the date of its writing.
//
// In the hour the clock shows twice when it is put back, the date and time alone cannot name
// the record file's instant: the tool would take the earlier one. Only for a record file
// written in the later of the two does the command carry " /2", after the time's field and its
// blank ("/T01:30:00  /2 >nul"), so that it stays a word of its own.
//
// The tool reads a two-digit year as 1980 to 2079: for any other year the command carries the
// year in four digits ("/D:06/15/2085"). A year that four digits cannot hold leaves the file
// undated; the splitter has said so for its record file.
void date_channel_file(Run& r, DatingState& d, std::string_view chan_name, std::string_view file_date,
                       std::string_view file_time, int fold, std::optional<std::int32_t> year) {
  if (d.pending) {
    d.pending = false;
    d.dating = dating_tool_answers(r);
  }
  if (!d.dating) return;
  const std::optional<std::string> date = command_date(file_date, year);
  if (!date) return;
  const std::string command =
      "fd " + fixed(chan_name, 10) + " /D:" + *date + " /T" + fixed(file_time, 9) + (fold != 0 ? " /2" : "") + " >nul";
  r.runner(trimmed(command));
}

}  // namespace tessaron
