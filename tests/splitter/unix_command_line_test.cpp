// ctest labels: split process
// The built program run as a Unix user runs it: paths of any length and with blanks, patterns
// with a directory part, the shell's expansion of a pattern, and several runs in one directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>

#include "hardening/record_files.h"
#include "support/child.h"
#include "support/deep_dir.h"
#include "support/disk_files.h"
#include "support/lines.h"
#include "support/record_file.h"
#include "support/scratch_dir.h"

#ifdef TESSARON_BIN

using namespace tessaron::testing;
using tessaron::hardening::expect_clear_end;
using tessaron::hardening::kIncomplete;

namespace {

// A record file of volume 2 holding the given channels, last written on 5 March 1993 at 14:07:09.
void record(const fs::path& p, std::initializer_list<int> chans) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  write(p, station(chans));
  ASSERT_TRUE(set_mtime(p, 1993, 3, 5, 14, 7, 9));
}

// Case k's directory under root, holding a.v2 (channel 1) and b.v2 (channel 2).
fs::path two_records_in(const fs::path& root, std::size_t k) {
  fs::path d = case_dir(root, k);
  record(d / "a.v2", {1});
  record(d / "b.v2", {2});
  return d;
}

// What a run shows when another run is working in its directory.
const std::string kWaitLine = "Another run is working in this directory; waiting for it to end";

// The report's file line: the record file's own name (without its directory) in its 17 places,
// or whole and one blank when it is longer than 16, the record file's date, the count.
std::string report_line(const std::string& path, int count) {
  std::string n = fs::path(path).filename().string();
  n = n.size() <= 16 ? n + std::string(17 - n.size(), ' ') : n + " ";
  return "       " + n + "03/05/93 14:07:08      " + std::to_string(count) + " single-channel files";
}

// Where the record files of a case lie: "out put" is the working directory, beside it "archive"
// holds a path of more than 80 characters, "station data" a directory with a blank in its name.
struct Layout {
  fs::path root, out, deep;
  explicit Layout(const fs::path& r)
      : root(r), out(r / "out put"), deep(r / "archive" / std::string(60, 'a') / "2012" / "ce89146") {
    fs::create_directories(out);
  }
};

}  // namespace

TEST(UnixCommandLine, PathsPatternsAndListsSplitWhereTheyLie) {
  struct Case {
    std::string what;
    std::function<void(const Layout&)> make;
    std::function<std::vector<std::string>(const Layout&)> words;
    std::vector<std::pair<std::string, int>> reported;  // each input as the screen names it, and its count
    std::set<std::string> channels;
  };
  const Case cases[] = {
      {"a long absolute path",
       [](const Layout& l) {
         record(l.deep / "ce89146.v2", {1, 2});
       },
       [](const Layout& l) { return std::vector<std::string>{(l.deep / "ce89146.v2").string()}; },
       {{"<deep>/ce89146.v2", 2}},
       {"chan001.v2", "chan002.v2"}},
      {"a long relative path",
       [](const Layout& l) {
         record(l.deep / "ce89146.v2", {1, 2});
       },
       [](const Layout& l) {
         return std::vector<std::string>{(fs::path("..") / fs::relative(l.deep, l.root) / "ce89146.v2").string()};
       },
       {{"../<deep>/ce89146.v2", 2}},
       {"chan001.v2", "chan002.v2"}},
      {"blanks in the path and the name",
       [](const Layout& l) { record(l.root / "station data" / "a b.v2", {3}); },
       [](const Layout&) { return std::vector<std::string>{"../station data/a b.v2"}; },
       {{"../station data/a b.v2", 1}},
       {"chan003.v2"}},
      {"a name that differs from another only past its 12th character",
       [](const Layout& l) {
         record(l.out / "abcdefghij.v2", {7});
         record(l.out / "abcdefghij.v", {8});
       },
       [](const Layout&) { return std::vector<std::string>{"abcdefghij.v2"}; },
       {{"abcdefghij.v2", 1}},
       {"chan007.v2"}},
      {"a pattern with a directory part",
       [](const Layout& l) {
         record(l.root / "data" / "b.v2", {3});
         record(l.root / "data" / "a.v2", {1, 2});
         write(l.root / "data" / "notes.txt", "not a record file\n");
       },
       [](const Layout&) { return std::vector<std::string>{"../data/*.v2"}; },
       {{"../data/a.v2", 2}, {"../data/b.v2", 1}},
       {"chan001.v2", "chan002.v2", "chan003.v2"}},
      {"an absolute pattern with a blank",
       [](const Layout& l) {
         record(l.root / "station data" / "b.v2", {3});
         record(l.root / "station data" / "a.v2", {1, 2});
       },
       [](const Layout& l) { return std::vector<std::string>{(l.root / "station data" / "*.v2").string()}; },
       {{"<root>/station data/a.v2", 2}, {"<root>/station data/b.v2", 1}},
       {"chan001.v2", "chan002.v2", "chan003.v2"}},
      {"the shell's list of three files, in the order given",
       [](const Layout& l) {
         record(l.out / "a.v2", {1, 2});
         record(l.out / "b.v2", {3});
         record(l.out / "c.v2", {5});
       },
       [](const Layout&) {
         return std::vector<std::string>{"c.v2", "a.v2", "b.v2"};
       },
       {{"c.v2", 1}, {"a.v2", 2}, {"b.v2", 1}},
       {"chan001.v2", "chan002.v2", "chan003.v2", "chan005.v2"}},
      {"the shell's '*' after a failed run: its report and marker are passed over",
       [](const Layout& l) {
         record(l.out / "a.v2", {1, 2});
         record(l.out / "b.v2", {3});
         write(l.out / "SplitWas.bad", "Marker file.\n");
         write(l.out / "Tessaron.log", "an older report\n");
       },
       [](const Layout&) {
         return std::vector<std::string>{"SplitWas.bad", "Tessaron.log", "a.v2", "b.v2"};
       },
       {{"a.v2", 2}, {"b.v2", 1}},
       {"chan001.v2", "chan002.v2", "chan003.v2"}},
      {"'*' in a directory of record files",
       [](const Layout& l) {
         record(l.out / "b.v2", {3});
         record(l.out / "a.v2", {1, 2});
       },
       [](const Layout&) { return std::vector<std::string>{"*"}; },
       {{"a.v2", 2}, {"b.v2", 1}},
       {"chan001.v2", "chan002.v2", "chan003.v2"}},
      {"'*.*' in a directory of record files",
       [](const Layout& l) { record(l.out / "a.v2", {4}); },
       [](const Layout&) { return std::vector<std::string>{"*.*"}; },
       {{"a.v2", 1}},
       {"chan004.v2"}},
  };

  ScratchDir scratch;
  std::vector<Layout> layouts;
  std::vector<std::set<std::string>> before;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    layouts.emplace_back(case_dir(scratch.path(), k));
    cases[k].make(layouts.back());
    before.push_back(files_in(layouts.back().out));
    plans.push_back(tessaron_in(layouts.back().out, cases[k].words(layouts.back())));
  }
  const std::vector<ChildResult> results = run_children(plans);

  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const Layout& l = layouts[k];
    const std::vector<std::string> screen = results[k].lines();
    SCOPED_TRACE(c.what + ":\n" + results[k].out);
    EXPECT_EQ(results[k].status, 0);

    // The screen: the command line, the run stamp, then for each input in turn its name and
    // its channel files, then the closing empty lines; nothing else.
    std::vector<std::string> want;
    std::vector<std::string> log_lines;
    for (const auto& [shown, count] : c.reported) {
      std::string name = shown;
      for (const auto& [mark, path] : {std::pair<std::string, fs::path>{"<deep>", l.deep},
                                       {"../<deep>", fs::path("..") / fs::relative(l.deep, l.root)},
                                       {"<root>", l.root}})
        if (name.rfind(mark, 0) == 0) name = path.string() + name.substr(mark.size());
      if (name.size() < 12) name.resize(12, ' ');
      want.push_back("Read file " + name);
      log_lines.push_back(report_line(std::string(name.substr(0, name.find_last_not_of(' ') + 1)), count));
    }
    // The command line, whole, is the first screen line, and the run stamp follows it.
    const std::size_t stamp = 1;
    ASSERT_GT(screen.size(), stamp);
    ASSERT_EQ(screen[stamp].rfind(std::string(56, ' ') + "Run: ", 0), 0u) << screen[stamp];
    std::vector<std::string> got;
    for (std::size_t i = stamp + 1; i < screen.size(); ++i)
      if (screen[i].rfind("  File chan", 0) != 0) got.push_back(screen[i]);
    want.push_back("  ");
    want.push_back("");
    EXPECT_EQ(got, want);
    for (const std::string& ch : c.channels) EXPECT_TRUE(has_line(screen, "  File " + ch + " being written.")) << ch;

    // The files: the channel files and the report in the working directory, each channel file
    // whole and dated as its record file; nothing else made, the marker gone.
    std::set<std::string> files = before[k];
    files.insert(c.channels.begin(), c.channels.end());
    files.insert("Tessaron.log");
    files.erase("SplitWas.bad");
    EXPECT_EQ(files_in(l.out), files);
    for (const std::string& ch : c.channels) {
      EXPECT_EQ(slurp(l.out / ch), channel_file_of(block_lines(std::stoi(ch.substr(4, 3))))) << ch;
      const std::tm tm = mtime_of(l.out / ch);
      EXPECT_EQ((std::vector<int>{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}),
                (std::vector<int>{1993, 3, 5, 14, 7, 8}))
          << ch;
    }
    EXPECT_FALSE(fs::exists(l.out / "SplitWas.bad"));

    // The report: one line for each input, in the order split.
    std::vector<std::string> reported;
    for (const std::string& line : lines_of(slurp(l.out / "Tessaron.log")))
      if (line.find("single-channel files") != std::string::npos) reported.push_back(line);
    EXPECT_EQ(reported, log_lines);
  }
}

// A record file below a path longer than the system's path limit (which the kernel refuses
// whole) is found, read, dated and split however it is named.
TEST(UnixCommandLine, ARecordFileBeyondThePathLimitIsSplit) {
  ScratchDir scratch;
  const DeepDir deep(scratch.path().string(), 6000);
  ASSERT_TRUE(deep.ok());
  std::tm made = fields_of(1993, 3, 5, 14, 7, 9);
  ASSERT_TRUE(deep.put("ce89146.v2", station({1, 2}), std::mktime(&made)));
  const std::string rel = "../" + deep.path(), abs = scratch.path().string() + "/" + deep.path();
  const std::vector<std::string> words = {rel + "/ce89146.v2", rel + "/CE89146.V2", rel + "/*.v2", abs + "/ce89146.v2"};
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < words.size(); ++k) plans.push_back(tessaron_in(case_dir(scratch.path(), k), {words[k]}));
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const fs::path out = plans[k].cwd;
    SCOPED_TRACE(words[k].substr(words[k].size() - 12) + ":\n" +
                 results[k].out.substr(results[k].out.size() > 2000 ? results[k].out.size() - 2000 : 0));
    EXPECT_EQ(results[k].status, 0);
    EXPECT_EQ(files_in(out), (std::set<std::string>{"Tessaron.log", "chan001.v2", "chan002.v2"}));
    for (const int chan : {1, 2}) {
      const fs::path ch = out / ("chan00" + std::to_string(chan) + ".v2");
      EXPECT_EQ(slurp(ch), channel_file_of(block_lines(chan))) << ch;
      const std::tm tm = mtime_of(ch);
      EXPECT_EQ((std::vector<int>{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}),
                (std::vector<int>{1993, 3, 5, 14, 7, 8}))
          << ch;
    }
    const std::vector<std::string> report = lines_of(slurp(out / "Tessaron.log"));
    EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const std::string& l) {
      return l.find("03/05/93 14:07:08      2 single-channel files") != std::string::npos;
    }));
  }
  EXPECT_TRUE(deep.has("ce89146.v2"));
}

// A relative path of 200 characters, of words and blanks in directory names.
std::string path_of_200() {
  std::string p = "..";
  for (int k = 1; p.size() < 195; ++k) p += "/station records " + std::to_string(k);
  p.resize(195);
  return p + "/a.v2";
}

TEST(UnixCommandLine, WordsThatAreNotWhatTheyShouldBeStopBeforeAnythingIsSplit) {
  const std::string long_path = path_of_200();
  ASSERT_EQ(long_path.size(), 200u);
  struct Case {
    std::vector<std::string> words;
    std::string stop;  // the fatal message; the screen then ends "*Terminating*", " "
  } cases[] = {
      // A later word meant for a record file is told as what it is, as typed.
      {{"a.v2", "NoThere.V2"}, "Stop, file not found: NoThere.V2"},
      {{"a.v2", "b.v2", "../x/" + std::string(90, 'y') + ".v2"},
       "Stop, file not found: ../x/" + std::string(90, 'y') + ".v2"},
      {{"a.v2", "./sub"}, "Stop, not a record file but a directory: ./sub"},
      {{"a.v2", "b.v2", "sub/"}, "Stop, not a record file but a directory: sub/"},
      {{"a.v2", "sub"}, "Stop, bad arg: sub"},                 // other words stay bad words
      {{"a.v2", "Chan.V2"}, "Stop, file not found: Chan.V2"},  // no chan word: nothing after "chan" reads as a number
      {{"a.v2", "chan001", "b.v2"}, "Stop, chan words need a single record file; 2 record files named"},
      // The shell's "*" gives the report first; it is passed over, and not counted.
      {{"Tessaron.log", "a.v2", "b.v2", "chan001"}, "Stop, chan words need a single record file; 2 record files named"},
      {{"*.v2", "chan001"}, "Stop, chan words need a single record file; *.v2 matches 2 files"},
      {{"<root>/" + std::string(90, 'x') + "/a.v2"}, "Stop, file not found: <root>/" + std::string(90, 'x') + "/a.v2"},
      {{"a.v2", "b.v2", long_path}, "Stop, file not found: " + long_path},
  };
  ScratchDir scratch;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = two_records_in(scratch.path(), k);
    fs::create_directory(d / "sub");
    std::vector<std::string> words = cases[k].words;
    for (std::string& w : words)
      if (w.rfind("<root>", 0) == 0) w = d.string() + w.substr(6);
    plans.push_back(tessaron_in(d, words));
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = scratch.path() / std::to_string(k);
    std::string stop = cases[k].stop;
    if (const auto at = stop.find("<root>"); at != std::string::npos) stop.replace(at, 6, d.string());
    SCOPED_TRACE(stop + "\n" + results[k].out);
    const std::vector<std::string> screen = results[k].lines();
    ASSERT_GE(screen.size(), 3u);
    // A message longer than a terminal's width is one screen line, and the report holds it whole.
    const std::vector<std::string> tail = {stop, "*Terminating*", " "};
    ASSERT_GE(screen.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(screen.end() - static_cast<long>(tail.size()), screen.end()), tail);
    const std::vector<std::string> log = lines_of(slurp(d / "Tessaron.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), "*Terminating*");
    EXPECT_EQ(log[log.size() - 2], stop);
    EXPECT_TRUE(channel_files_in(d).empty());
    EXPECT_TRUE(fs::exists(d / "SplitWas.bad"));
  }
}

TEST(UnixCommandLine, AtMost199RecordFilesAreNamed) {
  // As many as a pattern may match; empty record files, which are read and reported in turn.
  for (int n : {199, 200}) {
    SCOPED_TRACE(n);
    ScratchDir dir;
    std::vector<std::string> words;
    for (int k = 0; k < n; ++k) {
      words.push_back("f" + std::to_string(1000 + k).substr(1) + ".v2");
      write(words.back(), "");
    }
    const ChildResult r = run_child(tessaron_in(dir.path(), words));
    const std::vector<std::string> screen = r.lines();
    if (n == 199) {
      EXPECT_TRUE(has_line(screen, "Read file f198.v2     ")) << r.out;
      // The last line names every file, whole in the report.
      std::string last = "*Split incomplete, SplitWas.bad kept: 199 of 199 input files not split in full: ";
      for (int k = 0; k < n; ++k) last += (k == 0 ? "" : ", ") + words[static_cast<std::size_t>(k)];
      EXPECT_EQ(lines_of(slurp("Tessaron.log")).back(), last);
      EXPECT_EQ(tail_of(screen, 1), std::vector<std::string>{last});
    } else {
      EXPECT_EQ(tail_of(screen, 3),
                (std::vector<std::string>{"*Too many record files named, at most 199; stop", "*Terminating*", " "}));
      EXPECT_FALSE(has_line_starting(screen, "Read file")) << r.out;
    }
    EXPECT_TRUE(fs::exists("SplitWas.bad"));
  }
}

TEST(UnixCommandLine, AFileNamedLikeAChanWordIsARecordFile) {
  // The shell's expansion of *.v2 in a directory that also holds a channel file of an earlier run.
  ScratchDir dir;
  record("a.v2", {2});
  record("chan001.v2", {3});
  const ChildResult r = run_child(tessaron_in(dir.path(), {"a.v2", "chan001.v2"}));
  EXPECT_EQ(channel_files_in(dir.path()), (std::set<std::string>{"chan001.v2", "chan002.v2", "chan003.v2"})) << r.out;
  EXPECT_FALSE(fs::exists("SplitWas.bad"));
}

TEST(UnixCommandLine, TheTidyingRemovesOnlyTheWorkFilesTheRunMade) {
  struct Case {
    std::string what;
    std::vector<std::string> words;
    std::map<std::string, std::string> before;  // the user's own files
    std::set<std::string> after;                // the files beside a.v2, b.v2 and the channel files
  } cases[] = {
      {"a single file beside the user's own files",
       {"a.v2"},
       {{"SYSCALLS.LOG", "mine\n"}, {"mesg2log.err", ""}},
       {"SYSCALLS.LOG", "mesg2log.err", "Tessaron.log"}},
      {"a pattern, whose call log and log file are the run's own", {"*.v2"}, {}, {"Tessaron.log"}},
      {"a pattern beside the user's own call log",
       {"*.v2"},
       {{"sysCalls.log", "mine\n"}},
       {"sysCalls.log", "Tessaron.log"}},
      // Left by runs that stopped or were killed: the program's own lines only, in both forms.
      {"a pattern beside work files an earlier run left",
       {"*.v2"},
       {{"sysCalls.log", "At 09:05:07 03/14/97, dos:[dir /b /on *.v2 >dir_fil$.14]\n09:05:07 03/14, dos+:[echo]\n"},
        {"mesg2log.err", ""}},
       {"Tessaron.log"}},
      {"a pattern beside a call log with a line of the user's among the program's",
       {"*.v2"},
       {{"sysCalls.log", "At 09:05:07 03/14/97, dos:[dir /b /on *.v2 >dir_fil$.14]\nmine\n"}},
       {"sysCalls.log", "Tessaron.log"}},
      {"a pattern beside a log file that is not empty",
       {"*.v2"},
       {{"mesg2log.err", "a message\n"}},
       {"mesg2log.err", "Tessaron.log"}},
      {"a pattern beside a line of the user's shaped like a call-log line but not ending in ']'",
       {"*.v2"},
       {{"sysCalls.log", "At 09:05:07 03/14/97, dos:[dir /b /on *.v2 >dir_fil$.14] done\n"}},
       {"sysCalls.log", "Tessaron.log"}},
      // The call log the run writes into is the one it removes; a file of the user's whose name
      // differs from it only in letter case is another file, and stays.
      {"a pattern beside an earlier run's call log and the user's syscalls.log",
       {"*.v2"},
       {{"sysCalls.log", "At 09:05:07 03/14/97, dos:[dir /b /on *.v9 >dir_fil$.14]\n"}, {"syscalls.log", "keep\n"}},
       {"syscalls.log", "Tessaron.log"}},
      {"a pattern beside an earlier run's call log and the user's SYSCALLS.LOG",
       {"*.v2"},
       {{"sysCalls.log", "At 09:05:07 03/14/97, dos:[dir /b /on *.v9 >dir_fil$.14]\n"}, {"SYSCALLS.LOG", "keep\n"}},
       {"SYSCALLS.LOG", "Tessaron.log"}},
      {"a pattern beside an earlier run's call log under another letter case",
       {"*.v2"},
       {{"SYSCALLS.LOG", "At 09:05:07 03/14/97, dos:[dir /b /on *.v9 >dir_fil$.14]\n"}},
       {"Tessaron.log"}},
      {"trace level 1 keeps the work files", {"*.v2", "ktest=1"}, {}, {"sysCalls.log", "mesg2log.err", "Tessaron.log"}},
  };
  ScratchDir scratch;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = two_records_in(scratch.path(), k);
    for (const auto& [name, content] : cases[k].before) write(d / name, content);
    plans.push_back(tessaron_in(d, cases[k].words));
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = scratch.path() / std::to_string(k);
    SCOPED_TRACE(c.what + ":\n" + results[k].out);
    std::set<std::string> left;
    for (const std::string& f : files_in(d))
      if (f != "a.v2" && f != "b.v2" && f.rfind("chan", 0) != 0) left.insert(f);
    EXPECT_EQ(left, c.after);
    for (const auto& [name, content] : c.before)
      if (c.after.count(name)) {
        EXPECT_EQ(slurp(d / name).substr(0, content.size()), content) << name;
      }
    // Nothing went wrong, and the screen says nothing of the kind.
    const std::vector<std::string> screen = results[k].lines();
    EXPECT_FALSE(has_line(screen, "File not found"));
    EXPECT_FALSE(has_line_starting(screen, "Note: FD.exe"));
    expect_clear_end(screen, d);
  }
}

TEST(UnixCommandLine, RunsStartedAtOnceInOneDirectoryTakeTurns) {
  // As xargs -P or make -j start them: each run splits its own record file, and one of them asks
  // for a channel its file does not hold. With TESSARON_EXIT_STATUS=1 each run's exit status
  // tells whether it left the marker behind.
  constexpr int kRuns = 8;
  constexpr int kShort = 3;  // the run that cannot do what it was asked
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (int k = 1; k <= kRuns; ++k) {
    const std::string name = "st" + std::to_string(k) + ".v2";
    record(dir.path() / name, {10 * k + 1, 10 * k + 2});
    plans.push_back(tessaron_in(
        dir.path(), k == kShort ? std::vector<std::string>{name, "chan099"} : std::vector<std::string>{name}));
    plans.back().env["TESSARON_EXIT_STATUS"] = "1";
  }
  const std::vector<ChildResult> results = run_children(plans);
  std::set<std::string> chans;
  for (int k = 1; k <= kRuns; ++k) {
    const ChildResult& r = results[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE(r.out);
    const std::vector<std::string> screen = r.lines();
    ASSERT_GE(screen.size(), 3u);
    EXPECT_TRUE(has_line(screen, "Read file st" + std::to_string(k) + ".v2      "));
    // A run that had to wait said so once, before it touched anything.
    const auto waits = std::count(screen.begin(), screen.end(), kWaitLine);
    EXPECT_LE(waits, 1);
    if (waits == 1) {
      EXPECT_EQ(screen[0], kWaitLine);
    }
    if (k == kShort) {
      // Its marker stayed when it ended, whatever the runs after it did.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(screen.back(), "*Split incomplete, SplitWas.bad kept: channel 99 not found in st3.v2");
      // Standard error, where a script that sends the screen away still looks, says it too.
      EXPECT_EQ(r.err_lines(), std::vector<std::string>{"tessaron: not split in full: channel 99 not found in st3.v2"});
      continue;
    }
    // The others did all they were asked, and none made its marker or its report over another's.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (int c : {10 * k + 1, 10 * k + 2}) {
      const std::string ch = "chan0" + std::to_string(c) + ".v2";
      chans.insert(ch);
      EXPECT_TRUE(has_line(screen, "  File " + ch + " being written."));
      EXPECT_EQ(slurp(ch), channel_file_of(block_lines(c))) << ch;
    }
    EXPECT_EQ(std::vector<std::string>(screen.end() - 2, screen.end()), (std::vector<std::string>{"  ", ""}));
  }
  EXPECT_EQ(channel_files_in(dir.path()), chans);
}

TEST(UnixCommandLine, ARunWaitsForTheRunWorkingInItsDirectoryAndTouchesNothingMeanwhile) {
  ScratchDir dir;
  record("st.v2", {1});
  // This test holds the directory's lock as a run does while it works.
  const int held = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  const detail::Started child = detail::start(tessaron_in(dir.path(), {"st.v2"}));
  ASSERT_GT(child.pid, 0);
  std::string out;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (out.find(kWaitLine + "\n") == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    pollfd p{child.fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(child.fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ASSERT_EQ(out, kWaitLine + "\n");
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"st.v2"})) << "the waiting run made no file";

  ::close(held);
  char buf[4096];
  for (ssize_t n; (n = ::read(child.fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(child.fd);
  int st = 0;
  ::waitpid(child.pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  const std::vector<std::string> screen = lines_of(out);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), kWaitLine), 1) << out;
  EXPECT_TRUE(has_line(screen, "  File chan001.v2 being written.")) << out;
  EXPECT_FALSE(fs::exists("SplitWas.bad"));
}

TEST(UnixCommandLine, ARunThatWasKilledBlocksNoOther) {
  ScratchDir dir;
  record("st.v2", {1});
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
    for (;;) ::pause();
  }
  // Killed once it holds the lock, as a run can be at any moment.
  const int probe = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::flock(probe, LOCK_EX | LOCK_NB) == 0 && std::chrono::steady_clock::now() < give_up) ::flock(probe, LOCK_UN);
  ::close(probe);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);

  const ChildResult r = run_child(tessaron_in(dir.path(), {"st.v2"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(has_line(r.lines(), kWaitLine)) << r.out;
  EXPECT_TRUE(fs::exists("chan001.v2"));
  EXPECT_FALSE(fs::exists("SplitWas.bad"));
}

TEST(UnixCommandLine, ANameHoldingALineEndIsPassedOverAndNothingIsSplitInItsPlace) {
  // "st\nother.v2" would read back from a one-name-a-line listing as "st" and "other.v2", two
  // other files that lie beside it.
  const std::string odd = "st\nother.v2";
  const std::string said = "*Passed over, a control character in the name: st?other.v2";
  struct Case {
    std::vector<std::string> words;
    std::set<std::string> chans;  // the channel files made
    std::string last;             // the last screen line
  } cases[] = {
      {{"st*.v2"}, {"chan004.v2"}, std::string(kIncomplete) + "st?other.v2 passed over"},
      {{odd, "st1.v2"}, {"chan004.v2"}, std::string(kIncomplete) + "st?other.v2 passed over"},
      {{"st1.v2", odd, "st\r"},
       {"chan004.v2"},
       std::string(kIncomplete) + "2 of 3 input files not split in full: st?other.v2, st?"},
      {{"st?other.v2"}, {}, std::string(kIncomplete) + "st?other.v2 passed over"},  // matches only odd
  };
  ScratchDir scratch;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(scratch.path(), k);
    record(d / odd, {1});
    record(d / "st", {2});
    record(d / "other.v2", {3});
    record(d / "st1.v2", {4});
    record(d / "st\r", {5});
    plans.push_back(tessaron_in(d, cases[k].words));
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = case_dir(scratch.path(), k);
    SCOPED_TRACE(std::to_string(k) + ":\n" + results[k].out);
    EXPECT_EQ(channel_files_in(d), c.chans);
    const std::vector<std::string> screen = results[k].lines();
    EXPECT_TRUE(has_line(screen, said));
    EXPECT_FALSE(has_line_starting(screen, "Read file st "));
    EXPECT_FALSE(has_line_starting(screen, "Read file other.v2"));
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(tail_of(screen, 1), std::vector<std::string>{c.last});
    EXPECT_EQ(lines_of(slurp(d / "Tessaron.log")).back(), c.last);
    EXPECT_TRUE(fs::exists(d / "SplitWas.bad"));
    EXPECT_NE(slurp(d / "Tessaron.log").find(said + "\n"), std::string::npos);
  }

  // Listing the blocks passes it over in the same words, and lists what it can.
  const fs::path d = case_dir(scratch.path(), 0);
  ChildPlan list = tessaron_in(d, {"--list", "st*.v2"});
  list.err_apart = true;
  const ChildResult l = run_child(list);
  EXPECT_EQ(l.err_lines(), (std::vector<std::string>{said}));
  EXPECT_TRUE(has_line_starting(l.lines(), "st1.v2 ")) << l.out;
  EXPECT_EQ(l.lines().size(), 2u) << l.out;  // the heading and the one block of st1.v2
}

TEST(UnixCommandLine, WorkFilesLeftByARunThatStoppedAreTidiedByTheNextRun) {
  ScratchDir dir;
  record("a.v2", {1});
  for (int k = 0; k < 3; ++k) {
    const ChildResult stopped = run_child(tessaron_in(dir.path(), {"*.v9"}));
    ASSERT_TRUE(has_line(stopped.lines(), "No files to join, stop")) << stopped.out;
  }
  ASSERT_TRUE(fs::exists("sysCalls.log"));
  ASSERT_EQ(lines_of(slurp("sysCalls.log")).size(), 3u);
  const ChildResult r = run_child(tessaron_in(dir.path(), {"*.v2"}));
  EXPECT_FALSE(fs::exists("sysCalls.log")) << r.out;
  EXPECT_FALSE(fs::exists("mesg2log.err")) << r.out;
  EXPECT_FALSE(fs::exists("SplitWas.bad")) << r.out;
}

TEST(UnixCommandLine, WhatTheRunSaysNamesEveryPathWhole) {
  // Each case's directories lie under its own: "out" is the working directory, "data" beside it.
  const std::string deep = "archive/" + std::string(70, 'a') + "/ce89146.v2";
  std::vector<std::string> nineteen;  // eight names of 19 characters
  for (int k = 1; k <= 8; ++k) nineteen.push_back("station_000" + std::to_string(k) + "_ab.v2");
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::vector<int>>> records;  // below the case's directory
    std::vector<std::string> words;
    std::string command;            // the report's first line
    std::vector<std::string> rows;  // the report's file rows, the record file's own name first
    std::set<std::string> chans;    // the channel files made
    std::string last;               // the run's last message, if it is not the normal end
  };
  std::vector<Case> cases = {
      {"a path",
       {{"data/CE89324.V2", {1, 2}}},
       {"../data/CE89324.V2"},
       "tessaron ../data/CE89324.V2",
       {report_line("CE89324.V2", 2)},
       {"chan001.v2", "chan002.v2"},
       ""},
      {"a pattern with a directory part",
       {{"data/CE89146.V1", {1}}, {"data/CE89146.V2", {2}}, {"data/CE89146.V3", {3}}},
       {"../data/CE89146.*"},
       "tessaron ../data/CE89146.*",
       {report_line("CE89146.V1", 1), report_line("CE89146.V2", 1), report_line("CE89146.V3", 1)},
       {"chan001.v2", "chan002.v2", "chan003.v2"},
       ""},
      {"a name of 30 characters",
       {{"out/a_name_of_thirty_chars_1.v2", {4}}},
       {"a_name_of_thirty_chars_1.v2"},
       "tessaron a_name_of_thirty_chars_1.v2",
       {report_line("a_name_of_thirty_chars_1.v2", 1)},
       {"chan004.v2"},
       ""},
      {"a name of 16 characters",
       {{"out/sixteen_char.v2", {5}}},
       {"sixteen_char.v2"},
       "tessaron sixteen_char.v2",
       {"       sixteen_char.v2  03/05/93 14:07:08      1 single-channel files"},
       {"chan005.v2"},
       ""},
      {"eight names of 19 characters", {}, nineteen, "tessaron", {}, {}, ""},
      {"a selective run of a long path",
       {{deep, {6, 7}}},
       {"../" + deep, "chan007"},
       "tessaron ../" + deep + " chan007",
       {},
       {"chan007.v2"},
       ""},
      {"a long message",
       {{deep, {6}}},
       {"../" + deep, "chan005"},
       "tessaron ../" + deep + " chan005",
       {},
       {},
       "*Split incomplete, SplitWas.bad kept: channel 5 not found in ../" + deep},
  };
  Case& many = cases[4];
  for (std::size_t k = 0; k < nineteen.size(); ++k) {
    many.records.push_back({"out/" + nineteen[k], {static_cast<int>(k) + 10}});
    many.command += " " + nineteen[k];
    many.rows.push_back(report_line(nineteen[k], 1));
    many.chans.insert("chan0" + std::to_string(k + 10) + ".v2");
  }

  ScratchDir scratch;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const fs::path d = case_dir(scratch.path(), k);
    fs::create_directories(d / "out");
    for (const auto& [name, chans] : cases[k].records) {
      fs::create_directories((d / name).parent_path());
      std::string text;
      for (int c : chans) text += joined(block_lines(c));
      write(d / name, text);
      ASSERT_TRUE(set_mtime(d / name, 1993, 3, 5, 14, 7, 9));
    }
    plans.push_back(tessaron_in(d / "out", cases[k].words));
    plans.back().env = {{"TESSARON_EXIT_STATUS", "1"}};
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const fs::path out = case_dir(scratch.path(), k) / "out";
    SCOPED_TRACE(c.what + ":\n" + results[k].out);
    const std::vector<std::string> screen = results[k].lines();
    const std::vector<std::string> report = lines_of(slurp(out / "Tessaron.log"));
    ASSERT_FALSE(report.empty());
    // The command line, whole, in the report and as the first screen line.
    EXPECT_EQ(report.front(), c.command);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.front(), c.command);
    std::vector<std::string> rows;
    for (const std::string& l : report)
      if (l.find("single-channel files") != std::string::npos) rows.push_back(l);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(channel_files_in(out), c.chans);
    if (c.last.empty()) {
      EXPECT_EQ(results[k].status, 0);
      EXPECT_FALSE(fs::exists(out / "SplitWas.bad"));
    } else {
      EXPECT_EQ(results[k].status, 1);
      EXPECT_TRUE(fs::exists(out / "SplitWas.bad"));
      EXPECT_EQ(report.back(), c.last);                                 // whole in the report
      EXPECT_EQ(tail_of(screen, 1), std::vector<std::string>{c.last});  // and on the screen
    }
    EXPECT_FALSE(has_line_starting(screen, "*Array too short"));
  }
}

#endif  // TESSARON_BIN
