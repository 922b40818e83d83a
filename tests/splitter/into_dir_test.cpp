// ctest labels: split process
// Runs into a directory through the built program: --into DIR and its short forms, a directory
// per record file with {} and {.}, directories that cannot be made, runs side by side and their
// screens, the exit status over directories, the progress line on a terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "support/child.h"
#include "support/disk_files.h"
#include "support/lines.h"
#include "support/record_file.h"
#include "support/scratch_dir.h"

#ifdef TESSARON_BIN

using namespace tessaron::testing;

namespace {

// A record file of volume vol holding the given channels, last written on 5 March 1993.
void record(const fs::path& p, std::initializer_list<int> chans, int vol = 2) {
  fs::create_directories(p.parent_path());
  write(p, station(chans, "\n", vol));
  ASSERT_TRUE(set_mtime(p, 1993, 3, 5, 14, 7, 9));
}

// Every file below dir, as paths relative to it, with its content.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? slurp(e.path()) : "<dir>";
  return out;
}

// A report without its first two lines (the command line and the run stamp), which name the run.
std::vector<std::string> report_body(const fs::path& report) {
  std::vector<std::string> l = lines_of(slurp(report));
  return l.size() < 2 ? l : std::vector<std::string>(l.begin() + 2, l.end());
}

// The stations of a data directory: CE1 with three volumes, CE2 with two, and a report an
// earlier run left among them.
void stations(const fs::path& data) {
  record(data / "CE1.V1", {1, 2}, 1);
  record(data / "CE1.V2", {1, 2}, 2);
  record(data / "CE1.V3", {1, 2}, 3);
  record(data / "CE2.V1", {5}, 1);
  record(data / "CE2.V2", {5}, 2);
  write(data / "Tessaron.log", "an earlier run's report\n");
}

}  // namespace

TEST(IntoDir, EachDirectoryHoldsWhatARunThereGives) {
  ScratchDir s;
  const fs::path& root = s.path();
  stations(root / "data");
  const auto data_before = tree(root / "data");
  // What runs made in each station's directory give, over the same record files.
  for (const auto& [st, vols] :
       std::map<std::string, std::vector<std::string>>{{"CE1", {"V1", "V2", "V3"}}, {"CE2", {"V1", "V2"}}}) {
    fs::create_directories(root / "ref" / st);
    std::vector<std::string> words;
    for (const std::string& v : vols) words.push_back("../../data/" + st + "." + v);
    const ChildResult r = run_child(tessaron_in((root / "ref" / st).string(), words));
    ASSERT_EQ(r.status, 0) << r.out;
  }
  struct Case {
    std::vector<std::string> words;
    std::string out;
  } cases[] = {
      {{"--into", "out/{.}", "data/*.V*"}, "out"},  // the program's own listing
      {{"-d", "sh/{.}", "data/CE1.V1", "data/CE1.V2", "data/CE1.V3", "data/CE2.V1", "data/CE2.V2", "data/Tessaron.log"},
       "sh"},  // the shell's expansion of data/*
      {{"--into=eq/x/{.}/", "data/CE1.V*", "data/CE2.V?"}, "eq/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    ChildPlan p = tessaron_in(root.string(), c.words);
    p.err_apart = true;
    const ChildResult r = run_child(p);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");  // no progress line where standard error is no terminal
    for (const std::string st : {"CE1", "CE2"}) {
      const fs::path dir = root / c.out / st;
      auto got = tree(dir), want = tree(root / "ref" / st);
      EXPECT_EQ(report_body(dir / "Tessaron.log"), report_body(root / "ref" / st / "Tessaron.log"));
      got.erase("Tessaron.log");
      want.erase("Tessaron.log");
      EXPECT_EQ(got, want);  // the same channel files, no marker, no work file left
      for (const auto& [name, text] : got)
        EXPECT_EQ(fs::last_write_time(dir / name), fs::last_write_time(root / "ref" / st / name));
    }
    // The report names the record files as typed, after the run's own directory.
    const std::vector<std::string> log = lines_of(slurp(root / c.out / "CE2" / "Tessaron.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "tessaron --into " + c.out + "/CE2 data/CE2.V1 data/CE2.V2");
    // Each directory's screen whole and in turn, the record files named as typed.
    const std::vector<std::string> screen = r.lines();
    std::vector<std::string> heads;
    for (const std::string& l : screen)
      if (l.rfind("tessaron ", 0) == 0 || l.rfind("Read file ", 0) == 0) heads.push_back(l);
    EXPECT_EQ(heads,
              (std::vector<std::string>{"tessaron --into " + c.out + "/CE1 data/CE1.V1 data/CE1.V2 data/CE1.V3",
                                        "Read file data/CE1.V1 ", "Read file data/CE1.V2 ", "Read file data/CE1.V3 ",
                                        "tessaron --into " + c.out + "/CE2 data/CE2.V1 data/CE2.V2",
                                        "Read file data/CE2.V1 ", "Read file data/CE2.V2 "}));
    EXPECT_EQ(tree(root / "data"), data_before);
  }
  // {} keeps the extension: a directory per record file.
  const ChildResult r = run_child(tessaron_in(root.string(), {"--into", "per/{}", "data/CE2.*"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(channel_files_in(root / "per" / "CE2.V1"), (std::set<std::string>{"chan005.v1"}));
  EXPECT_EQ(channel_files_in(root / "per" / "CE2.V2"), (std::set<std::string>{"chan005.v2"}));
  EXPECT_EQ(files_in(root), (std::set<std::string>{"data", "ref", "out", "sh", "eq", "per"}));
}

TEST(IntoDir, OneDirectoryTakesTheRunAsItIs) {
  ScratchDir s;
  const fs::path& root = s.path();
  record(root / "data" / "a.v2", {1});
  record(root / "data" / "b.v2", {2, 3});
  struct Case {
    std::vector<std::string> words;
    std::string dir;
    std::set<std::string> chans;
    std::string first_line;  // the report's
  } cases[] = {
      // A pattern run there: its listing reads the start directory, its work files are its own.
      {{"--into", "o1/deep/er", "data/*.v2"},
       "o1/deep/er",
       {"chan001.v2", "chan002.v2", "chan003.v2"},
       "tessaron --into o1/deep/er data/*.v2"},
      {{"--into=o2", "data/b.v2", "chan003", "ktest=1"},
       "o2",
       {"chan003.v2"},
       "tessaron --into o2 data/b.v2 chan003 ktest=1"},
      {{"-d", root.string() + "/o3", root.string() + "/data/a.v2"},
       "o3",
       {"chan001.v2"},
       "tessaron --into " + root.string() + "/o3 " + root.string() + "/data/a.v2"},
      // One record file with {.}: one directory, and its chan words.
      {{"--into", "o4/{.}", "data/b.v2", "chan002"}, "o4/b", {"chan002.v2"}, "tessaron --into o4/b data/b.v2 chan002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    const ChildResult r = run_child(tessaron_in(root.string(), c.words));
    EXPECT_EQ(r.status, 0) << r.out;
    const fs::path dir = root / c.dir;
    EXPECT_EQ(channel_files_in(dir), c.chans);
    EXPECT_FALSE(fs::exists(dir / "SplitWas.bad"));
    const std::vector<std::string> log = lines_of(slurp(dir / "Tessaron.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], c.first_line);
  }
  // The trace word kept the call log, in the run's directory; nothing was made in the start
  // directory or beside the record files.
  EXPECT_EQ(files_in(root / "data"), (std::set<std::string>{"a.v2", "b.v2"}));
  EXPECT_EQ(files_in(root), (std::set<std::string>{"data", "o1", "o2", "o3", "o4"}));
}

TEST(IntoDir, WordsThatCannotBeRunAndDirectoriesThatCannotBeMadeMakeNothing) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> err;
    std::set<std::string> made;  // what the start directory holds besides the fixture
  } cases[] = {
      {{"--into", "afile", "a.v2"}, {"tessaron: cannot make directory afile: Not a directory"}, {}},
      {{"--into", "afile/sub/deeper", "a.v2"},
       {"tessaron: cannot make directory afile/sub/deeper: Not a directory"},
       {}},
      {{"--into", "noway", "a.v2"}, {"tessaron: cannot enter directory noway: Permission denied"}, {}},
      {{"--into", "noway/x", "a.v2"}, {"tessaron: cannot make directory noway/x: Permission denied"}, {}},
      {{"-d"}, {"tessaron: -d needs a directory"}, {}},
      {{"--into="}, {"tessaron: --into= needs a directory"}, {}},
      {{"--into", "o", "-d", "p", "a.v2"}, {"tessaron: -d is given twice; one directory is taken"}, {}},
      {{"a.v2", "--into", "o"},
       {"tessaron: --into is taken only before the record files; tessaron --help shows the words it takes"},
       {}},
      {{"--into", "o", "--list", "a.v2"},
       {"tessaron: --list is not taken with --into; tessaron --help shows the words it takes"},
       {}},
      {{"--into", "o", "a.v2", "-q"}, {"tessaron: unknown option -q; tessaron --help shows the words it takes"}, {}},
      {{"--into", "o/{.}", "a.v2", "b.v2", "chan001"},
       {"tessaron: chan words need a single record file; 2 record files named"},
       {}},
      {{"--into", "o/{.}", "*.v9"}, {"tessaron: no file matches *.v9"}, {}},
      // Directories that cannot be made below the one made to hold them: it goes again.
      {{"--into", "held/{.}" + std::string(255, 'n'), "a.v2", "b.v2"},
       {"tessaron: cannot make directory held/a" + std::string(255, 'n') + ": File name too long",
        "tessaron: cannot make directory held/b" + std::string(255, 'n') + ": File name too long"},
       {}},
      // Two directories that cannot be made, each said in turn; the third is split.
      {{"--into", "{.}/sub", "x.v2", "a.v2", "y.v2"},
       {"tessaron: cannot make directory x/sub: Not a directory",
        "tessaron: cannot make directory y/sub: Not a directory"},
       {"a"}},
  };
  ScratchDir s;
  std::vector<ChildPlan> plans;
  std::vector<std::set<std::string>> before;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(s.path(), k);
    record(d / "a.v2", {1});
    record(d / "b.v2", {2});
    record(d / "x.v2", {3});
    record(d / "y.v2", {4});
    for (const char* f : {"afile", "x", "y"}) write(d / f, "not a directory\n");
    fs::create_directory(d / "noway");
    fs::permissions(d / "noway", fs::perms(0));
    before.push_back(files_in(d));
    plans.push_back(tessaron_in(d.string(), cases[k].words));
    plans.back().err_apart = true;
  }
  const bool root_user = ::geteuid() == 0;
  if (root_user) {
    fs::permissions(s.path(), fs::perms(0755));
    for (ChildPlan& p : plans) p.as_nobody = true;
    for (std::size_t k = 0; k < std::size(cases); ++k) fs::permissions(s.path() / std::to_string(k), fs::perms(0777));
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = s.path() / std::to_string(k);
    SCOPED_TRACE(cases[k].err.front());
    fs::permissions(d / "noway", fs::perms(0755));
    EXPECT_EQ(results[k].status, 2);
    EXPECT_EQ(results[k].err_lines(), cases[k].err);
    std::set<std::string> want = before[k];
    want.insert(cases[k].made.begin(), cases[k].made.end());
    EXPECT_EQ(files_in(d), want);
    EXPECT_TRUE(files_in(d / "noway").empty());
  }
  EXPECT_EQ(channel_files_in(s.path() / std::to_string(std::size(cases) - 1) / "a" / "sub"),
            (std::set<std::string>{"chan001.v2"}));
}

TEST(IntoDir, DirectoriesThatKeepTheirMarkersAreSaidAndSetTheStatus) {
  ScratchDir s;
  const fs::path& root = s.path();
  record(root / "a.v2", {1});
  write(root / "b.v2", "not a record file\n");
  record(root / "c.v2", {3});
  write(root / "d.v2", "nor this one\n");
  for (const char* mirror : {"1", "0"}) {
    SCOPED_TRACE(mirror);
    fs::remove_all(root / "o");
    ChildPlan p = tessaron_in(root.string(), {"--into", "o/{.}", "*.v2"});
    p.err_apart = true;
    p.env["TESSARON_EXIT_STATUS"] = mirror;
    const ChildResult r = run_child(p);
    EXPECT_EQ(r.status, std::string(mirror) == "1" ? 1 : 0);
    // One line for each, in turn, naming the directory; the complete ones say nothing there.
    EXPECT_EQ(r.err_lines(), (std::vector<std::string>{"tessaron: o/b: not split in full: b.v2 not read",
                                                       "tessaron: o/d: not split in full: d.v2 not read"}));
    for (const char* d : {"a", "c"}) EXPECT_FALSE(fs::exists(root / "o" / d / "SplitWas.bad")) << d;
    for (const char* d : {"b", "d"}) EXPECT_TRUE(fs::exists(root / "o" / d / "SplitWas.bad")) << d;
    EXPECT_EQ(channel_files_in(root / "o" / "c"), (std::set<std::string>{"chan003.v2"}));
  }
}

TEST(IntoDir, RunsSideBySideShowTheirScreensWholeAndInTurn) {
  // Stations of many channels, enough for the runs to overlap on every core; each shows its
  // lines in one piece, in the order of the stations.
  constexpr int kStations = 40;
  ScratchDir s;
  const fs::path& root = s.path();
  fs::create_directories(root / "data");
  std::string text;
  for (int c = 1; c <= 7; ++c) text += joined(block_lines(chan_block(c, 4000, 2)), "\n");
  for (int k = 0; k < kStations; ++k) write(root / "data" / ("st" + std::to_string(100 + k) + ".v2"), text);
  ChildPlan p = tessaron_in(root.string(), {"--into", "o/{.}", "data/*.v2"});
  p.env["TESSARON_EXIT_STATUS"] = "1";
  const ChildResult r = run_child(p);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> screen = r.lines();
  std::vector<std::string> want;
  for (int k = 0; k < kStations; ++k) {
    const std::string st = "st" + std::to_string(100 + k);
    want.push_back("tessaron --into o/" + st + " data/" + st + ".v2");
    want.push_back("Read file data/" + st + ".v2");
    for (int c = 1; c <= 7; ++c) want.push_back("  File chan00" + std::to_string(c) + ".v2 being written.");
    want.push_back("  ");
    want.push_back("");
    EXPECT_EQ(tree(root / "o" / st).size(), 8u) << st;
  }
  std::vector<std::string> got;
  for (const std::string& l : screen)
    if (l.find("Run: ") == std::string::npos) got.push_back(l);
  EXPECT_EQ(got, want);
}

TEST(IntoDir, OnATerminalTheProgressIsOneLineRewritten) {
  ScratchDir s;
  const fs::path& root = s.path();
  record(root / "a.v2", {1});
  write(root / "b.v2", "not a record file\n");
  record(root / "c.v2", {3});
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string out_path = (root / "screen").string();
  std::vector<std::string> args{TESSARON_BIN, "--into", "o/{.}", "a.v2", "b.v2", "c.v2"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = root.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::chdir(dir.c_str());
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(slave, 2);
    ::close(master);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(slave);
  std::string seen;
  char buf[4096];
  for (;;) {
    pollfd f{master, POLLIN, 0};
    if (::poll(&f, 1, 60000) <= 0) break;
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the program has ended
    seen.append(buf, static_cast<std::size_t>(n));
  }
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  EXPECT_NE(seen.find("\rtessaron: 0 of 3 directories done, 0 incomplete\033[K"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\rtessaron: 3 of 3 directories done, 1 incomplete\033[K\r\n"), std::string::npos) << seen;
  // The line for the failed directory stands on a line of its own, the progress taken away first.
  EXPECT_NE(seen.find("\r\033[Ktessaron: o/b: not split in full: b.v2 not read\r\n"), std::string::npos) << seen;
  EXPECT_EQ(lines_of(slurp(out_path)).front(), "tessaron --into o/a a.v2");
}

#endif
