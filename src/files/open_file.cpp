#include "files/open_file.h"

#include <string>

#include "diagnostics/case_folding.h"
#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "files/console_questions.h"
#include "platform/stop.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kMessageName = 60;  // characters of the file name that messages show
constexpr std::size_t kStatusLine = 60;

// What the two openers say and do differently; everything else they share.
struct Dialect {
  bool older;              // opnfil: its own trace lines, no "Input" status trace
  std::size_t mode_chars;  // characters of the mode argument folded and compared
  bool knows_scratch;
  bool stops_on_refusal;  // open_file ends the run when an existing output file is kept
  const char* already_open;
  const char* unit_in_use;
  const char* stop_after_checks;
  const char* input_not_found;
  const char* input_failed;
  const char* inout_failed;
  const char* append_missing;
  const char* append_failed;
  const char* invalid_overwrite;
  const char* refused;  // opnfil's report of an existing output file that is kept
  const char* write_failed;
  const char* bad_mode;
  const char* stop_at_exit;
};

constexpr Dialect kOpenFile{
    false,
    7,
    true,
    true,
    "*open_file: Error - File already open: ",
    "*open_file: Unit in use-cant open file: ",
    "Terminating in open_file",
    "*open_file: File to open not found: ",
    "*open_file for input failed, file:",
    "*open_file for in/out failed, file:",
    "*open_file: Append file missing:",
    "*open_file for append failed, file: ",
    "*open_file: Invalid output overwrite optn",
    "",
    "*open_file: Err opening to write: ",
    "*open_file: Bad mode argument: ",
    "Terminating in open_file on OpenErr",
};

constexpr Dialect kOpnfil{
    true,
    6,
    false,
    false,
    "*Opnfil: Error - File already open: ",
    "*Opnfil: Unit in use, cannot open file: ",
    "Terminating in opnfil()",
    "Opnfil: File to be opened not found: ",
    "*Opnfil: File open unsuccesful, file:",
    "*Opnfil: File open failed, file:",
    "*Opnfil: Append file missing:",
    "*Opnfil: File append failed, file: ",
    "*Opnfil: Invalid output overwrite option",
    "*Opnfil: Output file already exists, and overwrite not requested: ",
    "*Opnfil: Error opening for write: ",
    "*Opnfil: Bad mode argument: ",
    "Terminating in Opnfil on OpenErr",
};

void say(Run& r, std::string_view text) { mesag(r, text, kToBoth); }

std::string quoted(std::string_view s) { return '"' + std::string(s) + '"'; }

// The line after a failed open's message: its I/O status.
std::string status_line(IoStatus status) {
  return fixed("  with run-time error:" + right_field(io_number(status), 6), kStatusLine);
}

// One open by either opener: the checks, the mode, the overwrite control and the error action.
class OpenCall {
 public:
  OpenCall(Run& r, const Dialect& d, std::int32_t ktest, std::int32_t lu, std::string_view filename,
           std::string_view mode, std::int32_t kontrl)
      : r_(r),
        d_(d),
        ktest_(ktest),
        lu_(lu),
        filename_(filename),
        mode_(mode),
        kontrl_(kontrl),
        action_(kontrl % 10),
        overwrite_(kontrl / 10),
        name_(fixed(filename, kMessageName)) {}

  std::int32_t run() {
    if (ktest_ >= 2) entry_trace();
    const std::string word = folded_mode();

    std::int32_t ierr = kOpenOk;
    if (r_.files.is_open_name(filename_)) {
      ierr = kOpenAlreadyOpen;
      say(r_, d_.already_open + name_);
    }
    if (r_.files.is_open(lu_)) {
      ierr += kOpenUnitInUse;
      say(r_, d_.unit_in_use + name_);
    }
    // The open file belongs to someone else, so nothing is closed here.
    if (ierr != kOpenOk) {
      if (action_ == 1) end_run(r_, d_.stop_after_checks, Reach::Screen);
      return ierr;
    }

    const std::size_t n = d_.mode_chars;
    if (word == fixed("Input", n)) {
      ierr = input();
    } else if (word == fixed("Output", n)) {
      ierr = output();
      if (at_once_) return ierr;
    } else if (word == fixed("Append", n)) {
      ierr = append();
    } else if (word == fixed("In/out", n)) {
      ierr = in_out();
    } else if (d_.knows_scratch && word == fixed("Scratch", n)) {
      ierr = scratch();
    } else {
      say(r_, d_.bad_mode + word);
      if (action_ == 1) end_run(r_, "Terminating", Reach::Screen);
      ierr = kOpenFailed;
    }

    if (ierr > kOpenOk && action_ == 1) end_run(r_, d_.stop_at_exit, Reach::Screen);
    if (ktest_ >= 2) leaving_trace(ierr);
    return ierr;
  }

 private:
  // The first characters of the mode argument in lower case with the first one a capital;
  // leading blanks stay, so " input" is no mode word.
  std::string folded_mode() const {
    std::string word = fixed(mode_, d_.mode_chars);
    lower_case(word);
    std::string first = word.substr(0, 1);
    upper_case(first);
    word[0] = first[0];
    return word;
  }

  // Reports a failed open with its status and frees the unit again for another open.
  void failed(std::string_view text) {
    say(r_, text);
    say(r_, status_line(status_));
    r_.files.close(lu_);
  }

  std::int32_t input() {
    status_ = r_.files.open(lu_, filename_, OpenStatus::Old, Position::Start, Access::Read);
    if (ktest_ >= 2 && !d_.older) show(r_.con, FreeForm().t("Open (input) iochek=").i(io_number(status_)));
    if (status_ == IoStatus::Ok) return kOpenOk;
    if (status_ == IoStatus::Missing) {
      say(r_, d_.input_not_found + name_);
      r_.files.close(lu_);
      return kOpenNotFound;
    }
    failed(d_.input_failed + name_);
    return kOpenFailed;
  }

  std::int32_t in_out() {
    status_ = r_.files.open(lu_, filename_, OpenStatus::Unknown, Position::Start, Access::ReadWrite);
    if (status_ == IoStatus::Ok) return kOpenOk;
    failed(d_.inout_failed + name_);
    return kOpenFailed;
  }

  // A missing file stops the run before anything is made under error action 1; otherwise the
  // open itself tells whether it made the file, in the one lookup of the name it makes.
  std::int32_t append() {
    if (action_ == 1 && !output_exists(r_, filename_)) {
      say(r_, d_.append_missing + name_);
      end_run(r_, "Terminating", Reach::Screen);
    }
    bool made = false;
    status_ = r_.files.open(lu_, filename_, OpenStatus::Unknown, Position::Append, Access::Write, &made);
    if (status_ == IoStatus::Ok) return made ? kOpenAppendNew : kOpenOk;
    failed(d_.append_failed + name_);
    return kOpenFailed;
  }

  // An existing file is refused, asked about or overwritten as the overwrite option says. The
  // file layer empties it only when the open for writing succeeds, so a failed open keeps it.
  std::int32_t output() {
    if (output_exists(r_, filename_)) {
      std::int32_t ierr = kOpenOk;
      if (overwrite_ <= 1) {
        ierr = kOpenNotWritten;
      } else if (overwrite_ == 2) {
        const std::string question = "Output file " + quoted(trimmed(name_)) + " already exists." + "  Overwrite it?";
        // With nobody there to answer, the file is kept: a library routine never empties a
        // user's file on a question that no one has seen.
        if (!ask_yes(r_, question, false)) {
          ierr = kOpenNotWritten;
          if (action_ == 1) end_run(r_, "Aborting.", Reach::Screen);
          if (action_ == 2) {
            at_once_ = true;
            return kOpenNotWritten;
          }
        }
      } else if (overwrite_ != 4) {
        say(r_, d_.invalid_overwrite);
        return kOpenFailed;
      }
      if (ierr == kOpenNotWritten) {
        if (d_.stops_on_refusal) {
          say(r_, "*Stop: Output file " + std::string(trimmed(name_)) + " already exists, overwrite not requested.");
          end_run(r_, " ", Reach::Screen);
        }
        say(r_, d_.refused + name_);
        return kOpenNotWritten;
      }
    }
    status_ = r_.files.open(lu_, filename_, OpenStatus::Unknown, Position::Start, Access::Write);
    if (status_ == IoStatus::Ok) return kOpenOk;
    failed(d_.write_failed + name_);
    return kOpenNotWritten;
  }

  // A nameless file; the file name served only the checks.
  std::int32_t scratch() {
    status_ = r_.files.open(lu_, "", OpenStatus::Scratch, Position::Start, Access::ReadWrite);
    if (status_ == IoStatus::Ok) return kOpenOk;
    failed("*open_file for scratch-file failed");
    return kOpenFailed;
  }

  void entry_trace() {
    if (d_.older) {
      r_.con.line(" >>In opnfil: lu,kontrl,mode,filnam" + right_field(lu_, 4) + right_field(kontrl_, 4) + ", " +
                  quoted(mode_) + ", " + quoted(filename_));
    } else {
      r_.con.line(">>In open_file, filename,mode,lu,kontrl= " + quoted(trimmed(filename_)) + ", " + quoted(mode_) +
                  "," + right_field(lu_, 4) + right_field(kontrl_, 4));
    }
  }

  void leaving_trace(std::int32_t ierr) {
    if (d_.older) {
      r_.con.line(" <<Leaving opnfil, opnErr=" + right_field(ierr, 4));
    } else {
      r_.con.line("<< Leaving open_file..");
    }
  }

  Run& r_;
  const Dialect& d_;
  std::int32_t ktest_, lu_;
  std::string_view filename_, mode_;
  std::int32_t kontrl_;
  std::int32_t action_;             // kontrl mod 10: 1 makes every failure stop the run
  std::int32_t overwrite_;          // kontrl div 10: what to do with an existing output file
  std::string name_;                // the file name as messages show it
  IoStatus status_ = IoStatus::Ok;  // I/O status of the open
  bool at_once_ = false;            // a declined overwrite with error action 2 returns with no more ado
};

}  // namespace

// Opens a file in a named mode; failures are reported through the router and either returned
// or, with error action 1, end the run.
std::int32_t open_file(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode, std::int32_t kontrl) {
  if (text_eq(filename, "Set ktest")) {
    r.open_file_state.ktest = kontrl;
    return kOpenOk;
  }
  return OpenCall(r, kOpenFile, r.open_file_state.ktest, lu, filename, mode, kontrl).run();
}

// The older opener, kept for its callers: its own words and trace lines, six characters of
// mode word, no scratch files, and an existing output file that is kept is returned as 3.
void opnfil(Run& r, std::int32_t lu, std::string_view filename, std::string_view mode, std::int32_t kontrl,
            std::int32_t& ierr) {
  if (text_eq(filename, "Set ktest")) {
    r.opnfil_state.ktest = kontrl;
    return;
  }
  ierr = OpenCall(r, kOpnfil, r.opnfil_state.ktest, lu, filename, mode, kontrl).run();
}

void opnfil_write_failed(Run& r, std::int32_t lu, std::string_view filename, IoStatus status) {
  say(r, kOpnfil.write_failed + fixed(filename, kMessageName));
  say(r, status_line(status));
  r.files.close(lu);
  end_run(r, kOpnfil.stop_at_exit, Reach::Screen);
}

}  // namespace tessaron
