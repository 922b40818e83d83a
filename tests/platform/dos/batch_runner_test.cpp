// ctest labels: threads process
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/system_call.h"
#include "platform/dos/batch_runner.h"
#include "platform/system/real_disk.h"
#include "platform/system/real_platform.h"
#include "support/fake_console.h"
#include "support/fake_run.h"
#include "support/memory_disk.h"
#include "support/run_binary.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::ScratchDir;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// An in-memory disk that notes every file it writes or removes, in order.
class JournalDisk : public MemoryDisk {
 public:
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override {
    journal.push_back("write " + path);
    return MemoryDisk::open_write(path, append, err);
  }
  Outcome remove(const std::string& path) override {
    journal.push_back("remove " + path);
    return MemoryDisk::remove(path);
  }
  Lines journal;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(BatchRunner, BusyMarkerComesBeforeTheReadyMarkerGoes) {
  JournalDisk disk;
  FakeConsole con;
  Drives drives;
  disk.put("batisrdy", "ECHO is on.\n");
  disk.put("SYSCALL.BAT", "echo one >a.txt\r\n\r\necho two >>a.txt\n");
  BatchRunner runner(disk, disk, con, drives);
  std::atomic<bool> stop{false};

  EXPECT_TRUE(runner.poll_once(stop));
  EXPECT_EQ(disk.journal,
            (Lines{"write sysCallr.Bsy", "remove batisrdy", "write a.txt", "write a.txt", "remove sysCallr.Bsy"}));
  EXPECT_EQ(disk.content("a.txt"), "one\ntwo\n");
  EXPECT_EQ(con.lines,
            (Lines{"syscallr: ran [echo one >a.txt], status   0", "syscallr: ran [echo two >>a.txt], status   0"}));

  disk.journal.clear();
  EXPECT_FALSE(runner.poll_once(stop));  // nothing waits any more
  EXPECT_TRUE(disk.journal.empty());
}

TEST(BatchRunner, StopEndsServingAndClearsTheBusyMarker) {
  ScratchDir dir;
  RealDisk disk;
  RealDirWatcher dirs;
  FakeConsole con;
  Drives drives;
  { std::ofstream(dir.path() / "sysCall.bat") << "echo held >held.txt\n"; }
  { std::ofstream(dir.path() / "BatIsRdy") << "\n"; }
  BatchRunner runner(disk, dirs, con, drives, BatchRunnerOptions{0.05, 60.0});
  std::atomic<bool> stop{false};
  const auto t0 = std::chrono::steady_clock::now();
  std::thread serving([&] { runner.serve(stop); });
  // Wait until the command is held under the busy marker, then ask the runner to end.
  while (!fs::exists(dir.path() / "held.txt") && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(dir.path() / "sysCallr.Bsy"));
  stop = true;
  serving.join();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(fs::exists(dir.path() / "sysCallr.Bsy"));
  EXPECT_FALSE(fs::exists(dir.path() / "BatIsRdy"));
}

#ifdef SYSCALLR_BIN

TEST(SyscallrProgram, HelpSaysHowToStartItBesideARun) {
  const auto help = tessaron::testing::run_binary(SYSCALLR_BIN, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("syscallr [directory] &"), std::string::npos);
  EXPECT_EQ(tessaron::testing::run_binary(SYSCALLR_BIN, {"--bogus"}).status, 2);
}

namespace {

// The batch runner as a process of its own, ended with SIGTERM when the test is done.
class RunnerProcess {
 public:
  explicit RunnerProcess(std::vector<std::string> words) {
    words.insert(words.begin(), "syscallr");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "runner.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&pid_, SYSCALLR_BIN, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  // Ends the runner and gives its exit status (-1 when it did not exit by itself).
  int end() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  ~RunnerProcess() { end(); }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// A run on the real disk with the real clock, for waits in real seconds.
struct RealTimeRun {
  RealDisk disk;
  RealDirWatcher dirs;
  FakeConsole con;
  SystemClock clock;
  Platform platform{disk, dirs, con, clock, {}, {"tessaron"}, ""};
  tessaron::Run r{platform};
  // The waited time of a "secs waited for ..." line; -1 when there is none.
  double waited(std::string_view what) const {
    const std::string head = "  secs waited for " + std::string(what) + " to be deleted:";
    for (const std::string& l : con.lines)
      if (l.rfind(head, 0) == 0) return std::stod(l.substr(head.size()));
    return -1;
  }
};

}  // namespace

TEST(SyscallrProgram, HandshakeWithTheRealRunner) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "work");
  RealTimeRun t;
  system_call(t.r, "work\\", "initialize", t.r.runner, 0);

  // The runner takes the command about 1 s after the call begins and holds it about 3 s.
  RunnerProcess runner({"work", "--delay-start", "1", "--hold", "3", "--poll", "0.1"});
  ASSERT_TRUE(runner.started());
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(system_call(t.r, "echo hello >out.txt", "dos+", t.r.runner, 2), 0);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(runner.end(), 0);

  const double taken = t.waited("BatIsRdy"), ended = t.waited("sysCallr.Bsy");
  EXPECT_GE(taken, 1.0);
  EXPECT_LE(taken, 2.0);
  EXPECT_GE(ended, 2.75);
  EXPECT_LE(ended, 3.75);
  // Whole polls of 0.25 s, shown with one decimal (1.25 shows as 1.2).
  EXPECT_NEAR(taken, std::round(taken * 4) / 4, 0.051);
  EXPECT_NEAR(ended, std::round(ended * 4) / 4, 0.051);
  EXPECT_GT(secs, 3.9);
  EXPECT_LT(secs, 6.5);

  // The command ran in the runner's directory, and both markers are gone.
  EXPECT_EQ(slurp(dir.path() / "work" / "out.txt"), "hello\n");
  EXPECT_FALSE(fs::exists(dir.path() / "work" / "BatIsRdy"));
  EXPECT_FALSE(fs::exists(dir.path() / "work" / "sysCallr.Bsy"));
  EXPECT_NE(slurp(dir.path() / "runner.out").find("ran [echo hello >out.txt]"), std::string::npos);
}

#endif  // SYSCALLR_BIN
