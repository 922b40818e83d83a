#include "splitter/run_driver.h"

#include <string>

#include "calendar/clock_reading.h"
#include "diagnostics/case_folding.h"
#include "diagnostics/cmd_line.h"
#include "diagnostics/end_run.h"
#include "diagnostics/failure_line.h"
#include "diagnostics/interrupted.h"
#include "diagnostics/mesag.h"
#include "files/call_log_lines.h"
#include "files/console_questions.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "files/remove_examined.h"
#include "listing/get_filenames.h"
#include "listing/len_file.h"
#include "listing/work_files.h"
#include "platform/disk.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/listable_name.h"
#include "platform/interrupts.h"
#include "platform/platform.h"
#include "platform/stop.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "run.h"
#include "splitter/letter_case_line.h"
#include "splitter/reason_words.h"
#include "splitter/split_report.h"
#include "splitter/splitter.h"
#include "splitter/usage_text.h"

namespace tessaron {

namespace {

constexpr std::size_t kWordLen = 20;
constexpr std::size_t kNameLen = 12;
constexpr const char* kMarker = "SplitWas.bad";

std::string word(Run& r, std::int32_t k) { return fixed(r.os.args[static_cast<std::size_t>(k)], kWordLen); }

// A command word whole, without trailing blanks: a record file's name or a pattern is a path of
// any length on this system.
std::string whole(Run& r, std::int32_t k) { return std::string(trimmed(r.os.args[static_cast<std::size_t>(k)])); }

// An input name as the run keeps it: whole, blank padded to at least 12 characters, the width of
// the name in the screen lines and messages that show it.
std::string input_name(std::string_view name) { return fixed(name, std::max(kNameLen, name.size())); }

// Where a record file typed as name is read: in the directory the command was started in.
std::string read_at(Run& r, std::string_view name) { return read_path(r.os.start_dir, name); }

// Whether a name given on the command line is one of the run's own work files in any directory
// (an earlier run's report or marker, as the shell's expansion of "*" gives them).
bool names_work_file(std::string_view name) { return is_work_file(last_part(trimmed(name))); }

// One run at a time works in a directory: its marker, report, list files and channel files have
// fixed names, and two runs would take each other's. A run that finds another working there says
// so once and waits for it to end, before it has touched anything. Where the system gives no
// lock (a directory that may not be read, say) the run goes on without one. The wait asks for
// the lock every hundredth of a second, so that an interrupt ends it (no file made).
void take_directory(Run& r) {
  if (r.os.disk.lock_dir(".", false) != DirLock::Busy) return;
  r.con.line("Another run is working in this directory; waiting for it to end");
  r.con.flush();
  constexpr std::int64_t kStepNs = 10'000'000;
  do {
    stop_if_interrupted(r);
    r.clock.sleep_ns(kStepNs);
  } while (r.os.disk.lock_dir(".", false) == DirLock::Busy);
}

// Counts a record file that was not split as asked, and keeps its name for the run's last line;
// what is said of the first is that line when it stays the only one.
void fell_short(Run& r, DriverState& d, std::string_view name, std::string what) {
  r.failure.not_in_full.push_back(what);
  if (d.short_files++ == 0) d.first_short = std::move(what);
  d.short_names.push_back(shown_name(trimmed(name)));
}

// A record file whose name holds a line end is passed over, with a message: its name cannot
// stand in the report's rows and the listings, where it would read as other names. The run
// then has not split all it was asked, and keeps the marker.
void pass_over(Run& r, DriverState& d, std::string_view name, bool said) {
  if (!said) mesag(r, passed_over_text(name), kToBoth);
  ++d.passed_over;
  fell_short(r, d, name, shown_name(name) + " passed over");
}

// Opens Tessaron.log for the run. A report that cannot be opened (a link or a file of other
// names too, which is never written through, a directory, a file the run may not write) stops
// the run here, before anything is split, in words that say why: a run that went on would split
// everything and then have to end on the report it could not write, with no more than a status
// number to show for it.
void open_report(Run& r, DriverState& d) {
  if (open_file(r, d.report_lu, "Tessaron.log", "output", kOverwrite) <= kOpenAppendNew) return;
  // The opener has shown its status; the open is made once more for the reason in words.
  const IoStatus st = r.files.open(d.report_lu, "Tessaron.log", OpenStatus::Unknown, Position::Start, Access::Write);
  if (st == IoStatus::Ok) return;  // it could be opened after all
  end_run(r, "*Cannot open report file Tessaron.log: " + reason_words(st, Purpose::Write) + "; stop", Reach::Screen);
}

// No work file is written through a link: what is written would land in a file of someone
// else's, or show under its other names. The disk refuses such a write wherever it comes; a
// work file that is a link when the run starts stops the run here, before anything is split,
// in words that name it, as a report that is a link does.
void refuse_linked_work_files(Run& r, bool listing) {
  if (const auto w = linked_work_file(r.files.names(), listing))
    end_run(r, "*Cannot open " + w->what + " " + w->name + ": " + w->why + "; stop", Reach::ScreenAndReport);
}

// Whether a command word names a file that can be a record file: the shell's expansion of a
// pattern gives the names of existing files, directories among them (which a pattern of this
// program never lists).
bool names_a_file(Run& r, std::string_view name) {
  const Kind k = r.files.names().find(read_at(r, name)).info.kind;
  return k != Kind::Missing && k != Kind::Directory;
}

// A later word that names no record file but holds a "." or a directory separator was meant
// for one: it is told as what it is, as typed, before anything is split, rather than as a bad
// word in lower case. A chan word keeps its reading ("chan033.v2" asks for channel 33), and
// other words are bad words.
void says_what_it_names(Run& r, const std::string& typed) {
  if (typed.find_first_of("./\\") == std::string::npos) return;
  const bool dir = r.files.names().find(read_at(r, typed)).info.kind == Kind::Directory;
  end_run(r, (dir ? "Stop, not a record file but a directory: " : "Stop, file not found: ") + shown_name(typed),
          Reach::Error);
}

// The trace word is the last word with "=" as its sixth character; its seventh is the level.
void read_trace_word(Run& r, DriverState& d) {
  const std::string last = word(r, d.nwords);
  if (last[5] != '=') return;
  const char c = last[6];
  if (c == ' ') {
    d.ktest = 0;
  } else if (c >= '0' && c <= '9') {
    d.ktest = c - '0';
  } else {
    end_run(r, "ktest arg bad; stop", Reach::Error);
  }
  --d.nwords;
}

// "Run: " at column 57, then mm/dd/yy, hh:mm:ss.
std::string run_stamp(Run& r) {
  std::int32_t day, mon, yr, hr, min, sec, hund;
  system_time(r, day, mon, yr, hr, min, sec, hund);
  return fixed(std::string(56, ' ') + "Run: " + two(mon) + "/" + two(day) + "/" + two(yr % 100) + ", " + two(hr) + ":" +
                   two(min) + ":" + two(sec),
               80);
}

// Reads the words after the first: record files to split after the first one's, and chan words.
// A run with no chan words splits every channel. (A run whose only word was the trace word has
// none either; it is treated the same way rather than as a selective run with nothing to select.)
// The choice is made here and handed to the splitter, which keeps it for the run.
ChannelChoice choose_channels(Run& r, DriverState& d) {
  ChannelChoice c;
  const std::int32_t listed = d.name_count;  // the names the first word gave
  // A first word that names one of the run's work files is passed over once record files follow
  // it (as the shell's "*" gives them), so it is no record file to count.
  const std::int32_t passed = d.first_work_file ? 1 : 0;
  // Channel words choose channels of one record file. With several files every channel of each
  // would be split, which is not what was asked: the run stops before anything is split.
  const auto single_file_only = [&] {
    const std::int32_t files = d.name_count - (d.name_count > 1 ? passed : 0);
    if (files <= 1) return;
    end_run(r,
            "Stop, chan words need a single record file; " +
                (d.name_count == listed ? whole(r, 1) + " matches " + std::to_string(files) + " files"
                                        : std::to_string(files) + " record files named"),
            Reach::Error);
  };
  for (std::int32_t k = 2; k <= d.nwords; ++k) {
    // A word that names an existing file is a record file to split, as the shell's expansion
    // of a pattern gives them, before it could be read as a chan word: a channel file such as
    // chan001.v2 in that expansion is a file, not a request for channel 1.
    if (names_a_file(r, whole(r, k))) {
      // A list of files is split as if a pattern had matched them, and a pattern never stands
      // for the run's own work files: the shell's "*" holds an earlier run's report and marker.
      if (names_work_file(whole(r, k))) continue;
      if (!listable_name(whole(r, k))) {
        pass_over(r, d, whole(r, k), false);
        continue;
      }
      if (d.name_count >= kMaxNames - 1) end_run(r, "*Too many record files named, at most 199; stop", Reach::Error);
      d.names[static_cast<std::size_t>(d.name_count++)] = input_name(whole(r, k));
      continue;
    }
    std::string w = word(r, k);
    lower_case(w);
    const bool chan_word = begins_with(w, "chan") && read_int_field(cols(w, 5, 3));
    if (!chan_word) says_what_it_names(r, whole(r, k));
    if (begins_with(w, "chan")) {
      single_file_only();
      ++c.n_requested;
      if (c.n_requested > kMaxChans) end_run(r, "Stop, too many chans to split out", Reach::Error);
      const auto chan = read_int_field(cols(w, 5, 3));
      if (!chan) end_run(r, "Stop, bad chan nmbr:" + w, Reach::Error);
      c.requested[static_cast<std::size_t>(c.n_requested - 1)] = *chan;
    } else {
      end_run(r, "Stop, bad arg: " + w, Reach::Error);
    }
  }
  c.all_channels = c.n_requested == 0;
  if (!c.all_channels) single_file_only();  // record files named after the chan words
  return c;
}

// At trace level 0 the work files of the run are removed: the call log, and the log-line
// writer's file when it stayed empty. Each is removed only when this run used it and it holds
// nothing but the program's own lines: so the work files that a run which stopped or was killed
// left behind are tidied by the next run that uses them, instead of growing with every run,
// while a file of the user's of the same name (which holds lines of other kinds) stays, and a
// run that used none removes nothing.
//
// A file is examined and removed at one path, the one the run wrote into, and the removal
// looks again first (remove_examined): a del of the name would look it up by letter case
// afresh and could find another file (a user's syscalls.log beside the sysCalls.log that the
// run wrote), and a line another process adds after the examination keeps the file.
void tidy(Run& r, DriverState& d) {
  if (d.ktest != 0) return;
  Disk& disk = r.files.names().disk();
  const SysCallState& s = r.system_call;
  FileId seen;
  // The file the run wrote into, and no other that has taken its path since.
  if ((s.made_log || s.wrote_log) && holds_only_call_log_lines(disk, s.log_path, seen) && seen.same_file(s.log_id))
    remove_examined(disk, s.log_path, seen);
  // Lines of the log-line writer are messages worth a look, so only an empty file goes.
  if (r.log.made_file || r.log.opened_file) {
    const std::string name = fixed("mesg2log.err", kNameLen);
    const std::string path = r.files.names().find_to_write(name).path;  // where the log writer wrote it
    seen = disk.file_id(path);
    if (seen.regular && !seen.linked() && seen.size == 0 && len_file(r, name, r.runner, d.ktest) == 0)
      remove_examined(disk, path, seen);
  }
}

// The last line of a run that went through all its steps without doing all it was asked: it
// names what was not done, and says that the marker stays for the batch job to see. With several
// files it names each of them, whole and as the run was given it (the directory part of a
// pattern in front, as the screen's "Read file" lines show it), so that the report's last lines
// say which files to look at, two of one name in different directories among them.
std::string incomplete_line(const DriverState& d) {
  std::string what = d.first_short;
  if (d.short_files > 1) {
    what = std::to_string(d.short_files) + " of " + std::to_string(d.name_count + d.passed_over) +
           " input files not split in full: ";
    for (std::size_t k = 0; k < d.short_names.size(); ++k) (what += k == 0 ? "" : ", ") += d.short_names[k];
  }
  return "*Split incomplete, " + std::string(kMarker) + " kept: " + what;
}

}  // namespace

int marker_exit_status(Platform& p, bool ended) {
  // Only the value 1 asks for it, so that a setting left at 0 (or empty) keeps the status 0 that
  // batch jobs written for this program expect.
  if (!p.settings.exit_status_mirrors_marker) return 0;
  DosNames names(p.disk, p.dirs, p.settings.drives);
  // A run that stopped failed even where it could make no marker (a directory that takes no new
  // file): the status says so, where a look for the file would not.
  if (!ended) return 1;
  return p.disk.stat(names.find_to_write(kMarker).path).kind == Kind::Missing ? 0 : 1;
}

void run_tessaron(Run& r) {
  // The driver's own state: it lasts as long as the run, and nothing outside the driver reads it.
  DriverState d;
  // "where?" asks only where the program lies: it is answered before the marker is made and the
  // report is opened, so that it leaves the files of the previous run as they were.
  answer_where(r);
  r.failure.split_run = true;
  // From here an interrupt ends the run as a stop does, at the run's next safe point.
  if (r.os.interrupts) r.os.interrupts->catch_them();
  take_directory(r);
  // A marker that is a link would be written where the link leads, or into a file of other
  // names: it is not made, and the name the batch job looks for stays as it is.
  {
    const std::string why = link_reason(r.files.names().disk().file_id(r.files.names().find_to_write(kMarker).path));
    if (!why.empty()) end_run(r, "*Cannot create marker file SplitWas.bad: " + why + "; stop", Reach::Screen);
  }
  r.runner("echo Marker file. >SplitWas.bad");

  d.nwords = static_cast<std::int32_t>(r.os.args.empty() ? 0 : r.os.args.size() - 1);
  if (d.nwords == 0) {
    show_usage(r);
    // A run that names nothing has split nothing and keeps the marker: a failure, as a script
    // that hands on an empty list of files should see.
    note_cause(r, "no record file named");
    end_run(r, " ", Reach::Screen);
  }
  // A batch job tells a failed run by the marker that stays behind. Where the marker cannot be
  // made, a failure would look like a normal end, so nothing is done there at all. So it is where
  // a directory has the marker's name: the end of a run could not delete it, and the batch job
  // would take every run for a failed one.
  const Kind marker = r.files.names().find(kMarker).info.kind;
  if (marker == Kind::Missing || marker == Kind::Directory)
    end_run(r, "*Cannot create marker file SplitWas.bad; stop", Reach::Screen);
  read_trace_word(r, d);

  d.report_lu = nextlu(r);
  mesag_designate(r, d.report_lu);
  open_report(r, d);

  std::string line(80, ' ');
  std::int32_t nargs = 0;
  cmd_line(r, nargs, line);
  mesag(r, line, kToBoth);
  mesag(r, run_stamp(r), kToBoth);

  const std::string first = whole(r, 1);
  d.names.assign(kMaxNames, std::string(kNameLen, ' '));
  const bool pattern = first.find_first_of("*?") != std::string::npos;
  refuse_linked_work_files(r, pattern);
  if (pattern) {
    get_filenames(r, first, d.names, d.name_count, kMaxNames, r.runner, d.ktest);
    for (const std::string& name : r.listing.passed_over) pass_over(r, d, name, true);
  } else if (!listable_name(first)) {
    pass_over(r, d, first, false);
  } else {
    d.name_count = 1;
    d.names[0] = input_name(first);
    if (!file_exists(r, read_at(r, d.names[0]))) end_run(r, "Stop, file not found: " + d.names[0], Reach::Error);
    d.first_work_file = names_work_file(d.names[0]);
  }

  ChannelChoice choice = choose_channels(r, d);
  // So it is for a first word that named a work file, when the list goes on with record files.
  if (d.first_work_file && d.name_count > 1) {
    d.names.erase(d.names.begin());
    d.names.emplace_back(kNameLen, ' ');
    --d.name_count;
  }
  Splitter& splitter = r.splitter();
  splitter.begin(r, choice);

  write_report_header(r);
  for (std::int32_t k = 0; k < d.name_count; ++k) {
    // A name typed in a letter case of no file but matching several says which one is split.
    const std::string& name = d.names[static_cast<std::size_t>(k)];
    const std::string taken = letter_case_line(r.names, name, read_at(r, name));
    if (!taken.empty()) mesag(r, taken, kToBoth);
    r.failure.not_reached = d.name_count - k;
    stop_if_interrupted(r);
    r.failure.record_file = shown_name(trimmed(name));
    --r.failure.not_reached;
    const std::string shortfall = splitter.split(r, name, d.ktest, k + 1 == d.name_count, read_at(r, name));
    r.failure.record_file.clear();
    if (!shortfall.empty()) fell_short(r, d, name, shortfall);
  }

  stop_if_interrupted(r);
  // The note is for channel files that keep the date of their writing: it shows only when the
  // dating test was made (by the first channel file written) and failed.
  if (splitter.dating_unavailable())
    mesag(r, "/Note: FD.exe not available, output files will have today's date", kToBoth);
  tidy(r, d);
  mesag(r, "//", kToBoth);
  // A run that did not do all it was asked keeps the marker, and its last line says why.
  if (d.short_files > 0) mesag(r, incomplete_line(d), kToBoth);
  // The run ends normally only with its report on the disk in full; otherwise the marker stays.
  const IoStatus st = r.files.flush(d.report_lu);
  if (st != IoStatus::Ok)
    end_run(r, "*Err writing report file Tessaron.log, I/O status " + std::to_string(io_number(st)) + "; stop",
            Reach::Screen);
  if (d.short_files == 0) r.runner("del SplitWas.bad");
}

}  // namespace tessaron
