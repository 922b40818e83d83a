#include "splitter/process_run.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/cmd_line.h"
#include "diagnostics/failure_line.h"
#include "listing/work_files.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/interpreter.h"
#include "platform/dos/listable_name.h"
#include "platform/text/text.h"
#include "platform/workplaces.h"
#include "run_program.h"
#include "splitter/info_words.h"
#include "splitter/into_words.h"
#include "splitter/run_driver.h"

namespace tessaron {

namespace {

// The status of a command that made nothing: a directory that cannot be made or entered, words
// that cannot be run into directories.
constexpr int kNothingMade = 2;

// A run where the process works now.
int run_here(Platform& p) {
  std::optional<int> answered;
  bool ended = false;
  FailureState failure;
  const int status = run_program(
      p,
      [&answered, &ended](Run& r) {
        answered = answer_info_word(r);
        if (!answered) run_tessaron(r);
        ended = true;  // not reached by a stop
      },
      &failure);
  // A split that did not do all it was asked says so in one line on standard error, after the
  // screen, so that a script that sends the screen elsewhere still sees why.
  // A run into a directory names it first.
  if (const std::string line = failure_line(failure, p.into_dir); !line.empty()) p.console.error_line(line);
  // A word that only answers makes no marker: one found in the directory is an earlier run's and
  // says nothing of this one. Such a word has an exit status of its own, whatever the setting.
  // So it is for "where?", which answers and then stops.
  if (answered) return *answered;
  if (asks_where(p.args)) return status;
  return marker_exit_status(p, ended);
}

// Makes the run's directory with its parents and enters it; where it cannot, says so on
// standard error and leaves nothing made.
bool enter_into(Platform& p, const std::string& dir) {
  std::vector<std::string> made;
  if (const int e = p.places->make(dir, made)) {
    p.console.error_line("tessaron: cannot make directory " + shown_name(dir) + ": " + std::strerror(e));
    return false;
  }
  if (const int e = p.places->enter(dir)) {
    p.places->unmake(made);
    p.console.error_line("tessaron: cannot enter directory " + shown_name(dir) + ": " + std::strerror(e));
    return false;
  }
  return true;
}

// An ordinary run over the words args, working in dir and reading its record files from start.
int run_in(Platform& p, const std::string& dir, std::vector<std::string> args, const std::string& start) {
  if (!enter_into(p, dir)) return kNothingMade;
  p.args = std::move(args);
  p.start_dir = start;
  p.into_dir = dir;
  return run_here(p);
}

// The record files of one directory, in the order named or matched.
struct Group {
  std::string dir;
  std::vector<std::string> names;
};

// What the words of a command with "{}" or "{.}" come to: the record files grouped by the
// directory each goes to, the other words (chan words, the trace word) that each run is given.
struct Plan {
  std::vector<Group> groups;
  std::vector<std::string> others;
  std::string trace;
  bool unmatched = false;  // a pattern matched no file
  std::size_t records = 0;
};

// Reads the words as a run reads them, in the start directory: the first word is a record file
// or a pattern, a later one a record file when it names one (as the shell's expansion gives them)
// or is a pattern; every other word is for each run as it stands. A pattern lists what the
// listing of a run would: the run's work files are left out, and names that cannot stand on a
// line go to their runs, which pass them over and say so.
Plan plan_words(Platform& p, const IntoWords& into) {
  Plan plan;
  const std::vector<std::string>& a = into.rest;
  std::size_t end = a.size();
  if (end > 2 && a[end - 1].size() > 5 && a[end - 1][5] == '=') plan.trace = a[--end];
  DosNames names(p.disk, p.dirs, p.settings.drives);
  std::vector<std::string> records;
  for (std::size_t k = 1; k < end; ++k) {
    const std::string& w = a[k];
    if (has_wild(w)) {
      std::vector<std::string> found = matching_files(names, w);
      std::erase_if(found, [](const std::string& n) { return is_work_file(last_part(n)); });
      if (found.empty()) {
        p.console.error_line("tessaron: no file matches " + shown_name(w));
        plan.unmatched = true;
      }
      records.insert(records.end(), found.begin(), found.end());
      continue;
    }
    const Kind kind = names.find(read_path("", w)).info.kind;
    if (k == 1 || (kind != Kind::Missing && kind != Kind::Directory)) {
      records.push_back(w);
    } else {
      plan.others.push_back(w);
    }
  }
  // A list of names is split as a pattern's matches are: an earlier run's report and marker
  // that the shell's "*" gives are no record files, unless nothing else is named.
  if (std::any_of(records.begin(), records.end(), [](const std::string& n) { return !is_work_file(last_part(n)); }))
    std::erase_if(records, [](const std::string& n) { return is_work_file(last_part(n)); });
  plan.records = records.size();
  std::map<std::string, std::size_t> where;
  for (const std::string& n : records) {
    const std::string dir = dir_for(into.dir, n);
    const auto [it, fresh] = where.emplace(dir_key(dir), plan.groups.size());
    if (fresh) plan.groups.push_back(Group{dir_key(dir), {}});
    plan.groups[it->second].names.push_back(n);
  }
  return plan;
}

// The words of the run of one directory: its record files, then the other words.
std::vector<std::string> run_words(const std::string& program, const Plan& plan, const Group& g) {
  std::vector<std::string> args{program};
  args.insert(args.end(), g.names.begin(), g.names.end());
  args.insert(args.end(), plan.others.begin(), plan.others.end());
  if (!plan.trace.empty()) args.push_back(plan.trace);
  return args;
}

// Words other than record files stand for every run; with several directories they could be
// for none of them: chan words choose channels of a single record file.
std::string refusal(const Plan& plan) {
  std::string w = plan.others.front();
  const std::string folded = ascii_lowered(w);
  if (folded.starts_with("chan"))
    return "tessaron: chan words need a single record file; " + std::to_string(plan.records) + " record files named";
  return "tessaron: " + shown_name(w) + " names no record file; nothing is split";
}

// Each run says on its own standard error what it did not do, naming its directory. Only for a
// run that ended without a word there (a process ended by a second signal, say) is a line made
// here: the directory and the run's last line on the screen that says why (the lines a stop
// ends with say only that it stopped).
std::string unsaid_failure_line(const std::string& dir, const PlaceOutcome& o) {
  if (o.status != 1 || o.said) return {};
  std::string why = "ended before its end";
  for (auto it = o.last_lines.rbegin(); it != o.last_lines.rend(); ++it) {
    const std::string_view l = trimmed(*it);
    if (l == "*Terminating*" || l == "Stop - Program terminated.") continue;
    why = std::string(l);
    break;
  }
  return "tessaron: " + shown_name(dir) + ": " + why;
}

// A directory per record file: one run per directory, side by side on the cores the process may
// use, each an ordinary run there over its record files.
int run_each(Platform& p, const IntoWords& into, const std::string& start) {
  const Plan plan = plan_words(p, into);
  const bool mirror = p.settings.exit_status_mirrors_marker;
  if (plan.groups.empty()) return kNothingMade;
  if (!plan.others.empty() && plan.groups.size() > 1) {
    p.console.error_line(refusal(plan));
    return kNothingMade;
  }
  std::vector<std::vector<std::string>> words;
  for (const Group& g : plan.groups) words.push_back(run_words(into.rest[0], plan, g));
  if (plan.groups.size() == 1) {
    const int status = run_in(p, plan.groups[0].dir, words[0], start);
    return plan.unmatched && mirror ? std::max(status, 1) : status;
  }
  const unsigned cores = p.settings.threads >= 1 ? p.settings.threads : std::max(1u, p.places->cores());
  const unsigned width = static_cast<unsigned>(std::min<std::size_t>(cores, plan.groups.size()));
  // The runs going at once share the cores: each split takes its part of them.
  const unsigned threads_each = std::max(1u, cores / width);
  bool not_made = false, incomplete = plan.unmatched;
  // An interrupt ends every run going on as a stop does, then the command by the same signal.
  if (p.interrupts) p.interrupts->catch_them();
  // The directory that holds the runs' directories is made here, once, marked for them to be
  // spread over the disk; it is removed again if no run left anything in it.
  std::vector<std::string> holder;
  if (const std::string fixed = fixed_part(into.dir); !fixed.empty()) (void)p.places->make_for_many(fixed, holder);
  p.places->side_by_side(
      plan.groups.size(), width, p.interrupts,
      [&](std::size_t k, Platform& fresh) {
        fresh.settings.threads = threads_each;
        // The run's status tells the marker: the command's status is made of them all.
        fresh.settings.exit_status_mirrors_marker = true;
        return run_in(fresh, plan.groups[k].dir, words[k], start);
      },
      [&](std::size_t k, const PlaceOutcome& o) {
        if (o.status == 2) not_made = true;
        if (o.status == 1) incomplete = true;
        return unsaid_failure_line(plan.groups[k].dir, o);
      });
  p.places->unmake(holder);
  if (not_made) return kNothingMade;
  return mirror && incomplete ? 1 : 0;
}

}  // namespace

int run_process(Platform& p) {
  IntoWords into = read_into_words(p.args);
  if (!into.given) return run_here(p);
  if (!into.error.empty()) {
    p.console.error_line(into.error);
    return kNothingMade;
  }
  if (into.rest.size() > 1 && is_answering_word(into.rest[1])) {
    p.console.error_line("tessaron: " + into.rest[1] +
                         " is not taken with --into; tessaron --help shows the words it takes");
    return kNothingMade;
  }
  // An option among the other words is refused before anything is made, as without --into.
  {
    std::optional<int> refused;
    Platform words = p;
    words.args = into.rest;
    run_program(words, [&refused](Run& r) { refused = answer_info_word(r); });
    if (refused) return *refused;
  }
  if (p.places == nullptr) {
    p.console.error_line("tessaron: --into cannot be used here");
    return kNothingMade;
  }
  const std::string start = p.places->here();
  if (start.empty()) {
    p.console.error_line("tessaron: cannot read the path of the working directory; --into needs it");
    return kNothingMade;
  }
  if (!has_replacement(into.dir)) return run_in(p, into.dir, into.rest, start);
  return run_each(p, into, start);
}

}  // namespace tessaron
