#include "diagnostics/mesag.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "files/nextlu.h"
#include "platform/console.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr const char* kMsgFile = "_error.msg";
constexpr std::size_t kMaxSlashes = 100;    // leading "/" counted at most
constexpr std::size_t kFileBlankLine = 80;  // blanks in the first line of a file's blank line

void trace(Run& r, const FreeForm& ff) { show(r.con, ff); }

// "mm/dd/yy at hh:mm:ss", 20 characters, straight from the system clock (no time zone).
std::string date_stamp(Run& r) {
  const DateTime t = r.clock.now();
  return right_field(t.month, 2) + "/" + zero_field(t.day, 2) + "/" + zero_field(t.year % 100, 2) + " at " +
         right_field(t.hour, 2) + ":" + zero_field(t.minute, 2) + ":" + zero_field(t.second, 2);
}

// Writes a message line to a unit, after its blank line when the text began with s slashes:
// s + 1 blanks, the first 80 of them in one line and the rest, if any, in a second line. A
// failed write is not reported here: the file cannot hold the report of its own failure, and
// the screen copy has already been shown.
void write_message(Run& r, std::int32_t unit, std::size_t slashes, std::string_view line) {
  if (slashes > 0) {
    const std::size_t blanks = slashes + 1;
    r.files.write_line(unit, std::string(std::min(blanks, kFileBlankLine), ' '));
    if (blanks > kFileBlankLine) r.files.write_line(unit, std::string(blanks - kFileBlankLine, ' '));
  }
  r.files.write_line(unit, line);
}

}  // namespace

// Routes one text by its where-code and handles the router's requests; see the header. It never
// stops the run and never prompts.
void mesag(Run& r, std::string_view text, std::int32_t& iwhere) {
  MesagState& m = r.mesag;
  if (m.ktest >= 1) trace(r, FreeForm().t(">> In mesag - iwhere,text= ").i(iwhere).t(", ").t(text));

  if (text_eq(text, "Set ktest")) {
    m.ktest = iwhere;
    return;
  }
  if (text_eq(text, "Get lu")) {
    if (m.lu >= 0) {
      iwhere = m.lu;
      return;
    }
    show(r.con, FreeForm().t("*Err: Rqst to get lu from mesag(), but not set"));
    show(r.con, FreeForm().t("*Mesag: Output file not set, see \"_error.msg\" for messages"));
    // A held file-directed text may have left the message file open on its own unit; it is
    // closed so that "_error.msg" is never open on two units at once.
    r.files.close(m.msg_lu);
    std::int32_t unit = -1;
    open_error_msg_file(r, unit, m.ktest);
    m.lu = unit;
    return;
  }

  const bool to_screen = iwhere == kToScreen || iwhere == kToBoth;
  const bool to_file = iwhere >= kToFile || iwhere <= -1;

  if (m.first_call) {
    m.first_call = false;
    m.next = 1;
    if (iwhere < 0) {
      m.lu = -iwhere;
      m.output_set = true;
      return;
    }
  } else {
    if (iwhere < 0) return;
    if (begins_with(text, "Initialize")) return;
  }

  if (to_file && !m.output_set) {
    show(r.con, FreeForm().t("*Mesag: Output file not set, see \"_error.msg\" for messages."));
    // After a failed "Get lu" the message file is already open on the output unit (and that
    // unit was handed to the caller). It is not opened a second time: the message is written
    // on that unit below, as on any open output unit, so no message is lost and the file is
    // never open on two units. Once that unit is closed, messages go through the message-file
    // unit again, each with its own header.
    if (!(m.lu >= 0 && r.files.is_open(m.lu))) open_error_msg_file(r, m.msg_lu, m.ktest);
  }

  // A message is never cut: the line buffer grows to hold it, however long the names and paths
  // in it.
  const std::size_t next = static_cast<std::size_t>(m.next);
  const std::size_t n = msg_len(text);
  const std::size_t last = next + n - 1;
  if (m.buffer.size() < last + 1) m.buffer.resize(last + 1, ' ');
  const std::string part = cols(text, 1, n);  // blank padded: an all-blank text is one blank

  if (!text.empty() && text[0] == '\\') {
    m.buffer.replace(next - 1, n - 1, part.substr(1));
    m.next = static_cast<std::int32_t>(last);
    return;
  }

  m.buffer.replace(next - 1, n, part);
  // The leading slashes are counted within this line only, never in what an earlier, longer
  // line left in the buffer.
  std::size_t s = 0;
  while (s < std::min(last, kMaxSlashes) && m.buffer[s] == '/') ++s;
  const std::size_t i = s + 1;
  // A text of slashes only leaves an empty line (still a view into the buffer, never a null one).
  const std::string_view line = std::string_view(m.buffer).substr(i - 1, i > last ? 0 : last - i + 1);

  // On the screen the slashes give one empty line, however many, and the message follows as
  // one line, whole; the file keeps its own layout of the blank line below.
  if (to_screen) {
    if (s > 0) show(r.con, FreeForm().t(std::string(s, ' ')));
    screen_line(r.con, line);
  }

  if (to_file) {
    if (m.ktest >= 1) trace(r, FreeForm().t("writeTofile: lu,iwhere=").i(m.lu).i(iwhere));
    const bool open = m.lu != -1 && r.files.is_open(m.lu);
    if (m.ktest >= 1) trace(r, FreeForm().t("Unit ").i(m.lu).t(" is open: ").l(open));
    if (open) {
      write_message(r, m.lu, s, line);
      // Each message is pushed out to the disk at once: the output file then holds every message
      // up to the moment the run ends, however it ends, and one that cannot be written shows at
      // its first failure. That is said once on the screen; the caller that needs the file
      // complete asks the file layer for its status.
      const IoStatus st = r.files.flush(m.lu);
      if (st != IoStatus::Ok && !m.write_failed) {
        m.write_failed = true;
        show(r.con, FreeForm().t("*Mesag: Err writing output file, iostat=").i(io_number(st)));
      }
    } else {
      if (!r.files.is_open(m.msg_lu)) open_error_msg_file(r, m.msg_lu, m.ktest);
      write_message(r, m.msg_lu, s, line);
      r.files.close(m.msg_lu);
    }
  }

  m.next = 1;
  if (m.ktest >= 1) trace(r, FreeForm().t("<< Leaving mesag.."));
}

void mesag(Run& r, std::string_view text, const std::int32_t& iwhere) {
  std::int32_t w = iwhere;
  mesag(r, text, w);
}

void mesag_designate(Run& r, std::int32_t lu) { mesag(r, "Initialize", -lu); }

std::int32_t mesag_output_unit(Run& r) {
  std::int32_t lu = -1;
  mesag(r, "Get lu", lu);
  return lu;
}

void mesag_set_trace(Run& r, std::int32_t level) { mesag(r, "Set ktest", level); }

// Opens the message file on lu (a new unit when lu is -1), appending when it exists, and writes
// its dated header line. When the open fails, the status is shown and the header goes nowhere.
std::int32_t open_error_msg_file(Run& r, std::int32_t& lu, std::int32_t ktest) {
  if (lu == -1) lu = nextlu(r);
  // nextlu answers -1 only while it is reporting that no unit is left: nothing can be opened.
  if (lu == -1) return 0;
  const bool exists = r.files.exists(kMsgFile);
  if (ktest >= 1) show(r.con, FreeForm().t("(open_error_msg_file: lu=").i(lu).t(")"));
  const std::string stamp = date_stamp(r);
  const IoStatus st = r.files.open(lu, kMsgFile, OpenStatus::Unknown, Position::Append, Access::Write);
  if (exists) {
    if (st != IoStatus::Ok) show(r.con, FreeForm().t("*Mesag: iostat!=0:").i(io_number(st)));
    r.files.write_line(lu, "--- Error message(s) added to existing file on: " + stamp);
  } else {
    if (st != IoStatus::Ok) show(r.con, FreeForm().t("*Mesag: iostat ne 0: ").i(io_number(st)));
    r.files.write_line(lu, "--- Error message(s) written on: " + stamp);
  }
  return 0;
}

}  // namespace tessaron
