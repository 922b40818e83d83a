#include "listing/len_file.h"

#include <string>

#include "diagnostics/case_folding.h"
#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "diagnostics/mesag_to_log.h"
#include "files/console_questions.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "listing/fresh_list_file.h"
#include "platform/stop.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kNameLen = 12;  // a file name as the listing shows it
constexpr std::size_t kLineLen = 50;  // a line of the listing file
constexpr int kEntryLine = 6;         // the listing's line that holds the file's entry
constexpr std::int32_t kNone = -99;   // no size read yet

// The name in the entry line: columns 1-8, then "." and columns 10-12 when there is an
// extension; folded to lower case.
std::string listed_name(const std::string& entry) {
  std::string name(trimmed(cols(entry, 1, 8)));
  const std::string ext = cols(entry, 10, 3);
  if (sig_len(ext) > 0) name += "." + ext;
  name = fixed(name, kNameLen);
  lower_case_fn(name);
  return name;
}

}  // namespace

// The length of a file, read from the entry line (the sixth) of its directory listing, which
// the command interpreter writes into the listing file "dir_len$.NN" (NN the listing unit).
// The entry must name the same file, without regard to letter case or to the directory part
// of the caller's name. Returns the size, or -2 (the entry names another file), -5 (the
// listing could not be read or its size is no number), -10 (no listing file to open).
// Nothing here ends the run but a listing file that cannot be written afresh: a stale one would
// be read as the answer and could get a file that is not empty deleted.
std::int32_t len_file(Run& r, std::string_view file, CommandRunner& runner, std::int32_t ktest) {
  LenFileState& s = r.len_file;
  if (ktest >= 1) show(r.con, FreeForm().t(">>In len_file, file= ").t(file));

  if (s.lu == -1) s.lu = nextlu(r);
  const std::string list_name = fixed("dir_len$." + zero_field(s.lu, 2), kNameLen);

  // The command is never cut, so that the listing always goes into the listing file. A listing
  // file left behind is removed before it, and the command must have made a new one.
  const std::string_view bare = trimmed(file);
  if (!clear_list_file(r, list_name, runner))
    end_run(r, "In len_file, Stop: old DIR file " + std::string(trimmed(list_name)) + " cannot be replaced",
            Reach::Log);
  const std::string command = "dir  " + std::string(bare) + " >" + list_name;
  runner(std::string(trimmed(command)) + " ");
  if (!output_exists(r, list_name))
    end_run(r, "In len_file, Stop: DIR file " + std::string(trimmed(list_name)) + " not written", Reach::Log);

  std::int32_t result = kNone;
  std::int32_t ierr = 0;
  std::int32_t e = 0;
  opnfil(r, s.lu, list_name, "input", kOpenOrReturn, e);
  if (e != kOpenOk) {
    mesag_to_log(r, "In len_file, err opening DIR file", " ", kToBoth);
    ierr = -10;
  } else {
    std::string line(kLineLen, ' ');
    bool read_all = true;
    for (int i = 1; i <= kEntryLine; ++i) {
      if (r.files.read_line(s.lu, line) != IoStatus::Ok) {
        mesag_to_log(r, "Err reading DIR file;len_file", " ", kToBoth);
        ierr = -5;
        read_all = false;
        break;
      }
      if (ktest >= 2) show(r.con, FreeForm().i(i).t("th Line: ").t(line));
    }
    if (read_all) {
      const std::string listed = listed_name(line);
      // The caller's name without its directory part. Both "\" and "/" end a directory part,
      // since both separate directories on this platform.
      const std::size_t cut = bare.find_last_of("\\/");
      const std::size_t nslash = cut == std::string_view::npos ? 0 : cut + 1;
      std::string input = fixed(nslash == 0 ? file : bare.substr(nslash), kNameLen);
      if (ktest >= 2)
        show(r.con, FreeForm().t("filenameFromInput,nslash=[").t(input).t("],").i(static_cast<long long>(nslash)));
      lower_case_fn(input);

      if (input == listed) {
        // A sign in the size column is no size either: a length is never negative.
        const auto size = read_int_field(cols(line, 14, 9));
        if (size && *size >= 0) {
          result = *size;
        } else {
          ierr = -5;
        }
      } else {
        ierr = -2;
        mesag(r, fixed("File not found, len_file: " + std::string(file), 80), kToBoth);
        mesag(r, fixed("Input and Dir filenames: " + input + ", " + listed, 80), kToBoth);
      }
    }
  }

  // The unit is closed only when the listing was opened on it: after a refused open it may hold
  // a file of someone else's.
  if (e == 0) r.files.close(s.lu);
  if (ktest <= 1) runner("del " + std::string(trimmed(list_name)) + " ");
  if (ktest >= 1) show(r.con, FreeForm().t("<<Leaving, len_file=").i(result));
  return result == kNone ? ierr : result;
}

}  // namespace tessaron
