// ctest labels: split process
// SIGINT, SIGTERM and SIGHUP sent to the built program while it splits a large record file end
// the run as a stop does (the report names the signal and the channel file left incomplete, the
// files made ahead are gone, the marker stays, standard error has the run's one line) and then
// end the process by that same signal; a second signal ends it at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/disk_files.h"
#include "support/lines.h"
#include "support/record_file.h"
#include "support/scratch_dir.h"

#ifdef TESSARON_BIN

using namespace tessaron::testing;

namespace {

constexpr int kChannels = 600;
constexpr int kDataLines = 600;
// The pipe of the screen holds one page: a run whose screen is not read can show no more than
// two pages (the pipe and its own buffer of standard output) beyond what was read, some 250
// "being written" lines, far fewer than it has channels. So a signal sent before the screen is
// read further reaches the run with most of its record file still to split, however loaded the
// machine.
constexpr long kPipeBytes = 4096;

// A record file of kChannels blocks of kDataLines lines (some 10 MB).
void big_record(const fs::path& p) {
  std::string s;
  for (int c = 1; c <= kChannels; ++c) s += joined(block_lines(c, kDataLines));
  write(p, s);
}

struct Running {
  detail::Started child;
  std::string out;
};

Running start_split(const fs::path& dir) {
  ChildPlan plan = tessaron_in(dir.string(), {"big.v2"});
  plan.pipe_bytes = kPipeBytes;
  return Running{detail::start(plan), ""};
}

// Waits until the pipe of the child's screen is full, which it is only once the run has shown
// lines of the split: it then cannot go on showing them until the pipe is read.
bool wait_until_pipe_full(int fd) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) return false;
    if (n >= kPipeBytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Reads the rest of the screen, then waits for the end; the wait status.
int finish(Running& r) {
  char buf[65536];
  for (ssize_t n; (n = ::read(r.child.fd, buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(r.child.fd);
  int st = 0;
  while (::waitpid(r.child.pid, &st, 0) < 0 && errno == EINTR) {
  }
  return st;
}

std::string standard_error(Running& r) {
  std::string s;
  std::rewind(r.child.err);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, r.child.err)) > 0;) s.append(buf, n);
  std::fclose(r.child.err);
  return s;
}

std::string chan_name(int c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "chan%03d.v2", c);
  return buf;
}

}  // namespace

TEST(Interrupt, ASignalEndsTheSplitAsAStopAndThenTheProcessBySignal) {
  ScratchDir root;
  int k = 0;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "SIGHUP";
    SCOPED_TRACE(name);
    const fs::path dir = case_dir(root.path(), static_cast<std::size_t>(k++));
    big_record(dir / "big.v2");
    Running r = start_split(dir);
    ASSERT_GT(r.child.pid, 0);
    ASSERT_TRUE(wait_until_pipe_full(r.child.fd));
    ASSERT_EQ(::kill(r.child.pid, sig), 0);
    const int st = finish(r);
    const std::string err = standard_error(r);
    ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st << "\n" << err;
    EXPECT_EQ(WTERMSIG(st), sig);

    // The channel files shown as being written, in order; the last is the one left incomplete.
    const std::vector<std::string> screen = lines_of(r.out);
    std::vector<std::string> written;
    for (int c = 1; c <= kChannels; ++c)
      if (has_line(screen, "  File " + chan_name(c) + " being written.")) written.push_back(chan_name(c));
    ASSERT_FALSE(written.empty());
    ASSERT_LT(written.size(), static_cast<std::size_t>(kChannels)) << "the run ended before the signal came";
    // The signal is seen between two steps: with a channel file open (the last shown), which is
    // named incomplete, or just after one was closed, when none is.
    const bool open = has_line(screen, "*Channel file " + written.back() + " is incomplete");
    const std::string incomplete = open ? written.back() : "";
    std::vector<std::string> end = {"*Interrupted by " + name, "Stop - Program terminated."};
    if (open) end.insert(end.begin() + 1, "*Channel file " + incomplete + " is incomplete");
    EXPECT_EQ(tail_of(screen, end.size()), end) << r.out;
    EXPECT_EQ(tail_of(lines_of(slurp(dir / "Tessaron.log")), end.size()), end);
    EXPECT_EQ(lines_of(err), std::vector<std::string>{"tessaron: big.v2: Interrupted by " + name +
                                                      (open ? " (" + incomplete + " incomplete)" : "")});

    // No file made ahead of its turn is left; all but the incomplete one are whole.
    EXPECT_EQ(channel_files_in(dir), std::set<std::string>(written.begin(), written.end()));
    for (std::size_t c = 1; c <= written.size(); ++c) {
      if (written[c - 1] == incomplete) continue;
      EXPECT_EQ(slurp(dir / written[c - 1]), channel_file_of(block_lines(static_cast<int>(c), kDataLines)))
          << written[c - 1];
    }
    EXPECT_TRUE(fs::exists(dir / "SplitWas.bad"));
    // The lock went with the process.
    const int probe = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
    fs::remove_all(dir);
  }
}

TEST(Interrupt, ASecondSignalEndsTheProcessAtOnce) {
  // The run's screen is not read: once its pipe is full, the run can show nothing more, so the
  // end that the first signal asks for cannot come. The second ends the process where it stands.
  ScratchDir dir;
  big_record("big.v2");
  Running r = start_split(dir.path());
  ASSERT_GT(r.child.pid, 0);
  ASSERT_TRUE(wait_until_pipe_full(r.child.fd));
  ASSERT_EQ(::kill(r.child.pid, SIGINT), 0);
  ASSERT_EQ(::kill(r.child.pid, SIGTERM), 0);
  int st = 0;
  while (::waitpid(r.child.pid, &st, 0) < 0 && errno == EINTR) {
  }
  ::close(r.child.fd);
  ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st;
  // The two may be taken by two threads of the run at once, so either can be the one noted
  // first: the process ends by the other.
  EXPECT_TRUE(WTERMSIG(st) == SIGTERM || WTERMSIG(st) == SIGINT) << WTERMSIG(st);
  EXPECT_EQ(standard_error(r), "") << "the run did not get to its end";
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

TEST(Interrupt, ARunWaitingForTheLockEndsBySignalHavingMadeNothing) {
  ScratchDir dir;
  write("st.v2", station({1}));
  const int held = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Running r{detail::start(tessaron_in(dir.path().string(), {"st.v2"})), ""};
  ASSERT_GT(r.child.pid, 0);
  const std::string wait_line = "Another run is working in this directory; waiting for it to end\n";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (r.out.find(wait_line) == std::string::npos && std::chrono::steady_clock::now() < give_up) {
    pollfd p{r.child.fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(r.child.fd, buf, sizeof buf);
    if (n <= 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  ASSERT_EQ(r.out, wait_line);
  ASSERT_EQ(::kill(r.child.pid, SIGHUP), 0);
  const int st = finish(r);
  ::close(held);
  ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st << "\n" << r.out;
  EXPECT_EQ(WTERMSIG(st), SIGHUP);
  EXPECT_EQ(lines_of(r.out),
            (std::vector<std::string>{wait_line.substr(0, wait_line.size() - 1), "*Interrupted by SIGHUP; stop"}));
  EXPECT_EQ(lines_of(standard_error(r)), std::vector<std::string>{"tessaron: Interrupted by SIGHUP"});
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"st.v2"}));
}

// A command over many directories passes a signal on to every run going on, starts no other,
// and ends by it once they have ended: each directory holds what a run there stopped so holds,
// or nothing, and standard error names every directory not split in full.
TEST(Interrupt, ACommandOverManyDirectoriesEndsEveryRunAsAStop) {
  ScratchDir root;
  constexpr int kStations = 8, kEach = 300;
  for (int s = 1; s <= kStations; ++s) {
    std::string text;
    for (int c = 1; c <= kEach; ++c) text += joined(block_lines(c, 200));
    write(root.path() / ("s" + std::to_string(s) + ".v2"), text);
  }
  ChildPlan plan = tessaron_in(root.path().string(), {"--into", "o/{.}", "*.v2"});
  plan.pipe_bytes = kPipeBytes;
  plan.env["TESSARON_THREADS"] = "2";  // two runs at a time: the later ones wait for their turn
  Running r{detail::start(plan), ""};
  ASSERT_GT(r.child.pid, 0);
  ASSERT_TRUE(wait_until_pipe_full(r.child.fd));
  ASSERT_EQ(::kill(r.child.pid, SIGTERM), 0);
  const int st = finish(r);
  const std::string err = standard_error(r);
  ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st << "\n" << err;
  EXPECT_EQ(WTERMSIG(st), SIGTERM);

  // The screen shows each directory's run whole, in turn: the channel files each showed as being
  // written follow its "Read file" line.
  std::map<std::string, std::set<std::string>> shown_by;
  std::string reading;
  for (const std::string& l : lines_of(r.out)) {
    if (l.starts_with("Read file ")) reading = l.substr(10, l.find(".v2") - 10);
    if (l.starts_with("  File ") && l.ends_with(" being written.")) shown_by[reading].insert(l.substr(7, 10));
  }
  std::vector<std::string> want_err;
  int interrupted = 0, not_started = 0;
  for (int s = 1; s <= kStations; ++s) {
    const std::string name = "s" + std::to_string(s);
    SCOPED_TRACE(name);
    const fs::path dir = root.path() / "o" / name;
    if (!fs::exists(dir)) {
      ++not_started;
      want_err.push_back("tessaron: o/" + name + ": not split: the command was interrupted by SIGTERM");
      continue;
    }
    const auto said = [&err, &name] {
      for (const std::string& l : lines_of(err))
        if (l.starts_with("tessaron: o/" + name + ": ") && l.find("Interrupted by SIGTERM") != std::string::npos)
          return true;
      return false;
    };
    if (!fs::exists(dir / "Tessaron.log")) {
      // Interrupted while it waited to begin: nothing made.
      ++interrupted;
      EXPECT_EQ(files_in(dir), std::set<std::string>{});
      EXPECT_TRUE(said()) << err;
      continue;
    }
    const std::vector<std::string> report = lines_of(slurp(dir / "Tessaron.log"));
    const std::set<std::string>& shown = shown_by[name];
    // No file made ahead of its turn is left.
    EXPECT_EQ(channel_files_in(dir), shown);
    if (!fs::exists(dir / "SplitWas.bad")) {
      EXPECT_EQ(shown.size(), static_cast<std::size_t>(kEach));  // split in full before the signal
      continue;
    }
    ++interrupted;
    EXPECT_TRUE(has_line(report, "*Interrupted by SIGTERM")) << slurp(dir / "Tessaron.log");
    EXPECT_EQ(report.back(), "Stop - Program terminated.");
    EXPECT_TRUE(said()) << err;
  }
  EXPECT_GE(interrupted, 1);
  EXPECT_GE(not_started, 1);
  for (const std::string& l : want_err) EXPECT_TRUE(has_line(lines_of(err), l)) << l << "\n" << err;
}

#endif  // TESSARON_BIN
