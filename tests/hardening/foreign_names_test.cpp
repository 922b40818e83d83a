// ctest labels: split hardening process
// Names of files the run writes that stand for something not the run's to write: a link (symbolic
// or hard) of a work file's or a channel file's name, a pipe of such a name, a channel file made by another
// process between the test of its name and its open, and standard streams the program was
// started without. The run writes nothing through a link, never waits on a pipe, overwrites
// nobody's file, and says which name it refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "hardening/child.h"
#include "hardening/in_process.h"
#include "hardening/record_files.h"
#include "platform/system/real_disk.h"
#include "support/scratch_dir.h"

using namespace tessaron::hardening;
using tessaron::testing::ScratchDir;
using tessaron::testing::tail_of;

#ifdef TESSARON_BIN

namespace {

enum class Kind { Link, DanglingLink, HardLink, Pipe };

// Runs the program in dir with the standard streams in `closed` closed and no other changed;
// the exit status, or -1 when it did not end by itself within 30 seconds.
int run_without_streams(const fs::path& dir, const std::vector<int>& closed, const std::vector<std::string>& words) {
  std::vector<std::string> args = {TESSARON_BIN};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(125);
    for (int fd : closed) ::close(fd);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int st = 0;
  for (int k = 0; k < 3000; ++k) {
    if (::waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &st, 0);
  return -1;
}

}  // namespace

TEST(ForeignNames, LinksAndPipesOfTheNamesTheRunWrites) {
  struct Case {
    std::vector<std::string> words;
    std::string name;  // the name made a link (to outside/target) or a pipe
    Kind kind;
    std::vector<std::string> said;  // screen lines that name what was refused
    bool marker_kept;
  } cases[] = {
      {{"st.v2"},
       "Tessaron.log",
       Kind::Link,
       {"*open_file: Err opening to write: Tessaron.log", "  with run-time error:    40",
        "*Cannot open report file Tessaron.log: it is a link; stop"},
       true},
      {{"st.v2"},
       "Tessaron.log",
       Kind::HardLink,
       {"*open_file: Err opening to write: Tessaron.log", "  with run-time error:    31",
        "*Cannot open report file Tessaron.log: it is a hard link; stop"},
       true},
      // The marker is not made: the name the batch job looks for stays as it was.
      {{"st.v2"},
       "SplitWas.bad",
       Kind::DanglingLink,
       {"*Cannot create marker file SplitWas.bad: it is a link; stop"},
       false},
      {{"st.v2"}, "SplitWas.bad", Kind::Link, {"*Cannot create marker file SplitWas.bad: it is a link; stop"}, true},
      {{"st.v2"},
       "SplitWas.bad",
       Kind::HardLink,
       {"*Cannot create marker file SplitWas.bad: it is a hard link; stop"},
       true},
      {{"st.v2"}, "SplitWas.bad", Kind::Pipe, {"Not a regular file - SplitWas.bad"}, false},
      // The dating test cannot be made: dating is not available, and the run ends normally.
      {{"st.v2"},
       "txt_from.fd",
       Kind::Pipe,
       {"Not a regular file - txt_from.fd", "*open_file for input failed, file:txt_from.fd",
        "Note: FD.exe not available, output files will have today's date"},
       false},
      {{"st.v2"},
       "txt_from.fd",
       Kind::HardLink,
       {"*Cannot open FD.exe test file txt_from.fd: it is a hard link; stop"},
       true},
      {{"st.v2"}, "chan001.v2", Kind::DanglingLink, {"File chan001.v2 already exists, stop"}, true},
      {{"st.v2"}, "chan001.v2", Kind::HardLink, {"File chan001.v2 already exists, stop"}, true},
      // The work files of a listing: the run stops before it lists, and so before anything is split.
      {{"*.v2"}, "sysCalls.log", Kind::Link, {"*Cannot open call log sysCalls.log: it is a link; stop"}, true},
      {{"*.v2"}, "sysCalls.log", Kind::HardLink, {"*Cannot open call log sysCalls.log: it is a hard link; stop"}, true},
      {{"*.v2"}, "mesg2log.err", Kind::Link, {"*Cannot open log file mesg2log.err: it is a link; stop"}, true},
      {{"*.v2"}, "mesg2log.err", Kind::HardLink, {"*Cannot open log file mesg2log.err: it is a hard link; stop"}, true},
      {{"*.v2"}, "dir_fil$.14", Kind::HardLink, {"*Cannot open list file dir_fil$.14: it is a hard link; stop"}, true},
      {{"*.v2"}, "dir_len$.21", Kind::Link, {"*Cannot open listing file dir_len$.21: it is a link; stop"}, true},
  };
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = case_dir(dir.path(), k);
    write(d / "st.v2", station({1}));
    fs::create_directory(d / "outside");
    if (c.kind == Kind::Link) write(d / "outside" / "target", "theirs\n");
    if (c.kind == Kind::HardLink) write(d / "outside" / "target", "theirs\n");
    if (c.kind == Kind::Pipe) {
      ASSERT_EQ(::mkfifo((d / c.name).c_str(), 0666), 0);
    } else if (c.kind == Kind::HardLink) {
      fs::create_hard_link(d / "outside" / "target", d / c.name);
    } else {
      fs::create_symlink("outside/target", d / c.name);
    }
    plans.push_back(tessaron_in(d, c.words));
    plans.back().time_limit_s = 20;
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(c.name + ":\n" + results[k].out);
    EXPECT_FALSE(results[k].killed) << "the run waited";
    EXPECT_EQ(results[k].status, 0);
    for (const std::string& l : c.said) EXPECT_TRUE(has_line(results[k].lines(), l)) << l;
    EXPECT_EQ(fs::exists(d / "SplitWas.bad"), c.marker_kept);
    // Nothing was written where a link leads, nor made there, and a file of two names keeps both.
    if (c.kind == Kind::Link || c.kind == Kind::HardLink) {
      EXPECT_EQ(slurp(d / "outside" / "target"), "theirs\n");
    } else {
      EXPECT_FALSE(fs::exists(d / "outside" / "target"));
    }
    if (c.kind == Kind::HardLink) {
      EXPECT_EQ(fs::hard_link_count(d / c.name), 2u);
    }
    // A stop before the split made no channel file; a link of a channel file's name stops the
    // split at that file.
    if (c.marker_kept && c.name != "chan001.v2") {
      EXPECT_EQ(channel_files_in(d), std::set<std::string>{});
    }
    EXPECT_EQ(slurp(d / "st.v2"), station({1}));
  }
}

TEST(ForeignNames, ClosedStandardStreamsKeepTheReportApart) {
  // Without /dev/null in their place, the report would take descriptor 1 and the screen lines
  // would land in it.
  const std::vector<std::vector<int>> cases = {{1}, {0, 1, 2}, {2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(closed.size());
    ScratchDir dir;
    write("st.v2", station({1}));
    EXPECT_EQ(run_without_streams(dir.path(), closed, {"st.v2"}), 0);
    const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "tessaron st.v2");
    EXPECT_FALSE(has_line_starting(log, "Read file"));
    EXPECT_TRUE(has_line_starting(log, "       st.v2 "));
    EXPECT_EQ(slurp("chan001.v2"), channel_file_of(block_lines(1)));
    EXPECT_FALSE(fs::exists("SplitWas.bad"));
  }
}

#endif  // TESSARON_BIN

namespace {

// The real disk, on which another process makes a channel file just before the run creates it:
// after the run's test of the name, before its open.
class RacingDisk : public tessaron::RealDisk {
 public:
  std::unique_ptr<tessaron::WriteStream> create_new(const std::string& path, tessaron::Outcome& err) override {
    if (fs::path(path).filename() == "chan002.v2") write(path, "theirs\n");
    return RealDisk::create_new(path, err);
  }
};

}  // namespace

TEST(ForeignNames, ChannelFileMadeBetweenItsTestAndItsOpen) {
  ScratchDir dir;
  write("st.v2", station({1, 2}));
  RacingDisk disk;
  const std::vector<std::string> screen = run_in_process({"st.v2"}, disk);
  EXPECT_EQ(tail_of(screen, 3),
            (std::vector<std::string>{"File chan002.v2 already exists, stop", "*Terminating*", " "}));
  EXPECT_EQ(slurp("chan002.v2"), "theirs\n");
  EXPECT_EQ(slurp("chan001.v2"), channel_file_of(block_lines(1)));
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}
