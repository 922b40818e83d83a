#include "listing/get_filenames.h"

#include <algorithm>
#include <string>

#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "diagnostics/mesag_to_log.h"
#include "diagnostics/nerrmsg.h"
#include "files/console_questions.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "files/system_call.h"
#include "listing/fresh_list_file.h"
#include "listing/work_files.h"
#include "platform/console.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/interpreter.h"
#include "platform/dos/listable_name.h"
#include "platform/stop.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kNameLen = 12;   // a listed file name is at least this long, blank padded
constexpr std::size_t kCmdLen = 70;    // the command as the trace shows it
constexpr std::size_t kShownLen = 60;  // a line of the list file as the trace shows it
// A line of the list file: a file's name is at most 255 characters, and the line of one that
// cannot stand on a line holds it between two "/".
constexpr std::size_t kLineLen = 257;
constexpr std::size_t kPatternMax = 47;  // longer patterns are counted as an error
constexpr int kMaxLines = 10000;

void log(Run& r, std::string_view text) { mesag_to_log(r, text, " ", kToBoth); }

// A line of the bare listing that names no record file: an empty line, or the entries "." and
// ".." of a directory. The bare listing writes nothing but names, so every other line is a file
// that the pattern matched, whatever it holds ("NULL.v2", "        x.v2" and ".hidden.v2" for a
// pattern ".*" among them).
bool names_no_file(const std::string& line) {
  const std::string_view name = trimmed(line);
  return name.empty() || name == "." || name == "..";
}

// The directory part of a pattern, up to its last separator ("sub/", "/data/", "c:" for a drive
// alone), or empty. The listing gives bare names; the files are in that directory.
std::string_view directory_part(std::string_view pat) {
  const std::size_t sep = pat.find_last_of("/\\");
  if (sep != std::string_view::npos) return pat.substr(0, sep + 1);
  if (pat.size() >= 2 && pat[1] == ':') return pat.substr(0, 2);
  return {};
}

}  // namespace

// Lists the files that match pattern, in name order, into names and sets count. Each name is
// whole, with the pattern's directory part in front, blank padded to at least 12 characters; the
// run's own work files are never among them, and every other name the listing gives is (a name
// beginning with "." is matched only by a pattern beginning with one). The command interpreter
// writes a bare, sorted directory listing into the list file "dir_fil$.NN" (NN the list unit), which is read back and
// then deleted, or kept from trace level 2 on. No match, and a listing that fills every place of names, end the run; so
// at most maximum - 1 names come back.
//
// A list file that cannot be read, or an old one that cannot be replaced, ends the run too.
// The result is the count; the caller does not look at it.
std::int32_t get_filenames(Run& r, std::string_view pattern, std::vector<std::string>& names, std::int32_t& count,
                           std::int32_t maximum, CommandRunner& runner, std::int32_t ktest) {
  ListingState& s = r.listing;
  const std::string_view pat = trimmed(pattern);
  if (ktest >= 1) log(r, std::string(" >In get_filenames, pattern=[") + std::string(pat) + "]");

  if (s.first) {
    s.lu = nextlu(r);
    system_call(r, " ", "initialize", runner, ktest);
    s.first = false;
  }

  const std::size_t n = pat.size();
  if (n > kPatternMax) nerrmsg(r, "ERROR in get_filenames: filename pattern too long", kErrCounted);
  // The pattern goes into a command line, where these characters would redirect or pipe the
  // listing (and so replace or feed a file of the user's). No file name holds them.
  if (pat.find_first_of("<>|") != std::string_view::npos)
    end_run(r, "ERROR in get_filenames: < > or | in filename pattern; stop", Reach::Error);
  // A pattern is one word of the command, quoted when it holds a blank or begins with "/"; a
  // double quote would end that word early. No file name holds one.
  if (pat.find('"') != std::string_view::npos)
    end_run(r, "ERROR in get_filenames: \" in filename pattern; stop", Reach::Error);

  const std::string list_name = fixed("dir_fil$." + zero_field(s.lu, 2), kNameLen);
  // The command is never cut: a cut command would send the listing into a file of another
  // name, and a list file kept from an earlier run would be read in its place.
  // A run into another directory lists the directory the command was started in.
  std::string command = "dir /b /on " + command_word(read_path(r.os.start_dir, pat)) + " >" + list_name;
  command = fixed(command, std::max(kCmdLen, command.size()));

  if (ktest >= 2 || n >= kCmdLen) log(r, "  dosCmd: " + command);
  if (ktest >= 3) pause(r.con);

  // A list file left behind (by a run at trace level 2, or one that stopped) is removed first.
  // Should the command then fail to write the list, no list file is there to be read in its
  // place; one that cannot be removed stops the run here.
  if (!clear_list_file(r, list_name, runner))
    end_run(r, "In get_filenames, Stop: old DIR file " + std::string(trimmed(list_name)) + " cannot be replaced",
            Reach::Error);

  const std::int32_t st = system_call(r, command, "dos", runner, ktest);
  if (st != 0) {
    nerrmsg(r, std::string("In get_filenames: Error in DIR for \"") + std::string(pat) + "\" err=" + right_field(st, 4),
            kErrCounted);
  }

  // No wait follows the command: the runner returns only once the command has ended, with the
  // list file written in full and closed, so the 2 seconds once waited here for the listing to
  // reach the disk only made every wildcard run 2 seconds longer.
  if (ktest >= 2) log(r, "DIR cmd ran, to file");

  if (!output_exists(r, list_name)) end_run(r, "Dir file not created in get_filenames; stop", Reach::Error);

  const std::int32_t e = open_file(r, s.lu, list_name, "input", kOpenOrReturn);
  if (e != kOpenOk) {
    end_run(r,
            std::string("In get_filenames, Stop: Err opening DIR file for \"") + std::string(pat) +
                "\":" + right_field(e, 4),
            Reach::Log);
  }

  if (names.size() < static_cast<std::size_t>(std::max<std::int32_t>(maximum, 0)))
    names.resize(static_cast<std::size_t>(maximum), std::string(kNameLen, ' '));
  const std::string dir(directory_part(pat));

  std::int32_t stored = 0;
  s.passed_over.clear();
  std::string line(kLineLen, ' ');
  for (int i = 1; i <= kMaxLines && stored < maximum; ++i) {
    const IoStatus rs = r.files.read_line(s.lu, line);
    if (io_at_end(rs)) break;
    if (io_failed(rs)) {
      // The names read so far are no listing to go by, and a run that split none of them would
      // look like one that found nothing to do: the run ends here, and the list file stays for
      // a look.
      count = 0;
      end_run(r, "In get_filenames, DIR file read err", Reach::Log);
    }
    if (ktest >= 3) r.con.line(right_field(i, 4) + "th Line: " + fixed(line, std::max(kShownLen, sig_len(line))));
    // A record file is never one of the run's own work files, which a pattern such as "*" meets
    // in the working directory (the list file among them, made before the listing is written);
    // in another directory they are the work files of a run made there.
    // A file whose name holds a line end, or ends in a blank, could not be written as a line
    // that reads back as its name; its line says so, and the file is passed over, said, and kept
    // for the run to tell that it was not split.
    if (is_unlisted_line(line)) {
      const std::string name = dir + unlisted_name(line);
      mesag(r, passed_over_text(name), kToBoth);
      s.passed_over.push_back(shown_name(name));
      continue;
    }
    if (names_no_file(line) || is_work_file(line)) continue;
    const std::string name = dir + std::string(trimmed(line));
    names[static_cast<std::size_t>(stored)] = fixed(name, std::max(kNameLen, name.size()));
    ++stored;
  }
  r.files.close(s.lu);
  count = stored;

  // A listing whose every match was passed over found files: the run goes on to say that it
  // split none of them, rather than that none matched.
  if (count == 0 && s.passed_over.empty()) end_run(r, "No files to join, stop", Reach::Error);
  if (count >= maximum) {
    count = maximum;
    end_run(r, "*Too many files match wildcard pattern in get_filenames", Reach::Error);
  }

  if (ktest <= 1) {
    const int ds = runner("del " + std::string(trimmed(list_name)));
    if (ds != 0) end_run(r, "In get_filenames, Stop: Dir file deleting err=" + right_field(ds, 3), Reach::Error);
  }

  if (ktest >= 1) log(r, " <Lv get_filenames, nfiles=" + right_field(count, 2));
  return count;
}

}  // namespace tessaron
