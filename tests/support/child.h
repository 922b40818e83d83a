// Runs programs as child processes under conditions a test sets: a working directory, a
// file-size limit, a plain user's rights, extra environment settings. Several children run at
// once; each one's exit, screen output and peak memory come back.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/lines.h"
#include "support/split_path.h"

extern char** environ;

namespace tessaron::testing {

inline constexpr uid_t kNobody = 65534;

struct ChildPlan {
  std::vector<std::string> argv;  // argv[0] is the program's path unless path is given
  std::string path;               // the program to run, when argv[0] is to tell it another name
  std::string cwd;                // empty: the test's working directory
  long long fsize = -1;           // RLIMIT_FSIZE in bytes; -1 for none
  long long address_space = -1;   // RLIMIT_AS in bytes; -1 for none
  long long open_files = -1;      // RLIMIT_NOFILE; -1 for none
  bool as_nobody = false;         // run with the rights of the plain user "nobody", from a copy of
                                  // the program in a directory that user can reach
  bool screen_gone = false;       // standard output and error lead into a pipe nobody reads
  bool err_apart = true;          // standard error is kept apart from standard output (false:
                                  // both go into out, in the order written)
  long pipe_bytes = -1;           // the capacity of the pipe of standard output; -1: the system's
  int time_limit_s = 120;         // a child still running after this is killed
  std::map<std::string, std::string> env;
};

struct ChildResult {
  int status = -1;      // exit status; -1 when the child did not exit normally
  int signal = 0;       // the signal that ended it, if one did
  bool killed = false;  // it ran past its time limit
  std::string out;      // standard output (the screen), and standard error where it was not kept apart
  std::string err;      // standard error, when it was kept apart
  // The peak memory of the program, as its highest resident size seen while it ran (in KB; 0
  // when it ended before it was first looked at). It is read from /proc, because the size the
  // system gives for an ended child also counts the test process it was forked from.
  long peak_rss_kb = 0;
  std::vector<std::string> lines() const { return lines_of(out); }
  std::vector<std::string> err_lines() const { return lines_of(err); }
};

namespace detail {

// The highest resident size so far of the program running as pid, once it is that program and
// no longer the fork of the test process: -1 otherwise.
inline long peak_rss_of(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool ours = false;
  while (std::getline(in, line)) {
    if (line.rfind("Name:", 0) == 0) ours = line.find(name.substr(0, 15)) != std::string::npos;
    if (ours && line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A directory that every user may enter, made once for the test process and removed at its end.
class ReachableDir {
 public:
  ReachableDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tessaron-bin-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
  }
  ~ReachableDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ReachableDir(const ReachableDir&) = delete;
  ReachableDir& operator=(const ReachableDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A copy of the program that a plain user can run wherever the original lies: the build tree may
// be below a directory that only its owner may enter. Each program is copied once.
inline std::string reachable_copy(const std::string& program) {
  static ReachableDir dir;
  static std::map<std::string, std::string> copies;
  auto [it, fresh] = copies.try_emplace(program);
  if (fresh) {
    const std::filesystem::path to = dir.path() / std::filesystem::path(program).filename();
    std::filesystem::copy_file(program, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms(0755));
    it->second = to.string();
  }
  return it->second;
}

struct Started {
  pid_t pid = -1;
  int fd = -1;
  std::FILE* err = nullptr;  // where standard error went, when it was kept apart
};

inline Started start(const ChildPlan& s) {
  // Everything the child needs is made before the fork: after it, only calls that are safe in
  // the child of a threaded process are made.
  std::vector<std::string> args = s.argv;
  std::string program = s.path.empty() && !args.empty() ? args[0] : s.path;
  if (s.as_nobody) program = reachable_copy(program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child gets none of the test process's TESSARON_ settings but the way it splits, which
  // the plan may set otherwise.
  std::vector<std::string> envs;
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    const std::string key = kv.substr(0, kv.find('='));
    if (kv.rfind("TESSARON_", 0) != 0 && !s.env.count(key)) envs.push_back(kv);
  }
  for (const auto& [k, v] : split_path())
    if (!s.env.count(k)) envs.push_back(k + "=" + v);
  for (const auto& [k, v] : s.env) envs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return {};
  if (s.pipe_bytes > 0 && ::fcntl(pipefd[0], F_SETPIPE_SZ, static_cast<int>(s.pipe_bytes)) < 0) return {};
  std::FILE* err = s.err_apart ? std::tmpfile() : nullptr;
  const int err_fd = err ? ::fileno(err) : pipefd[1];
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(pipefd[1], 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(125);
    // Only the three standard streams are passed on, so the child's own file numbers start at 3.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    if (!s.cwd.empty() && ::chdir(s.cwd.c_str()) != 0) ::_exit(125);
    // The program starts with the signals' default actions, whatever the test was started with
    // (a background job ignores SIGINT), as a command started from a shell's foreground does.
    for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const auto& [resource, value] : {std::pair{RLIMIT_FSIZE, s.fsize}, std::pair{RLIMIT_AS, s.address_space},
                                          std::pair{RLIMIT_NOFILE, s.open_files}}) {
      if (value < 0) continue;
      const rlimit lim{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
      if (::setrlimit(resource, &lim) != 0) ::_exit(125);
    }
    if (s.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(125);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  if (pid < 0 || s.screen_gone) ::close(pipefd[0]);
  if (pid < 0) {
    if (err) std::fclose(err);
    return {};
  }
  return {pid, s.screen_gone ? -1 : pipefd[0], err};
}

}  // namespace detail

// Runs the children side by side and waits for them all.
inline std::vector<ChildResult> run_children(const std::vector<ChildPlan>& plans) {
  std::vector<detail::Started> started;
  for (const ChildPlan& s : plans) started.push_back(detail::start(s));
  std::vector<ChildResult> results(plans.size());
  std::vector<bool> open(plans.size());
  std::size_t live = 0;
  for (std::size_t k = 0; k < started.size(); ++k) {
    open[k] = started[k].fd >= 0;
    live += open[k] ? 1 : 0;
  }
  char buf[65536];
  const auto start = std::chrono::steady_clock::now();
  while (live > 0) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> which;
    for (std::size_t k = 0; k < started.size(); ++k)
      if (open[k]) {
        fds.push_back(pollfd{started[k].fd, POLLIN, 0});
        which.push_back(k);
      }
    const int ready = ::poll(fds.data(), fds.size(), 10);
    const auto ran = std::chrono::steady_clock::now() - start;
    for (std::size_t k : which) {
      const std::string& prog = plans[k].path.empty() ? plans[k].argv.front() : plans[k].path;
      const long peak = detail::peak_rss_of(started[k].pid, prog.substr(prog.rfind('/') + 1));
      if (peak > results[k].peak_rss_kb) results[k].peak_rss_kb = peak;
      if (!results[k].killed && ran > std::chrono::seconds(plans[k].time_limit_s)) {
        ::kill(started[k].pid, SIGKILL);
        results[k].killed = true;
      }
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const std::size_t k = which[i];
      const ssize_t n = ::read(started[k].fd, buf, sizeof buf);
      if (n > 0) {
        results[k].out.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(started[k].fd);
        open[k] = false;
        --live;
      }
    }
  }
  for (std::size_t k = 0; k < started.size(); ++k) {
    if (started[k].pid < 0) continue;
    int st = 0;
    while (::waitpid(started[k].pid, &st, 0) < 0 && errno == EINTR) {
    }
    results[k].status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    results[k].signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    if (std::FILE* f = started[k].err) {
      std::rewind(f);
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) results[k].err.append(buf, n);
      std::fclose(f);
    }
  }
  return results;
}

inline ChildResult run_child(const ChildPlan& plan) { return run_children({plan}).front(); }

// Runs each plan in its own directory made read-only for the run (it takes no new file and
// gives up none), as the plain user nobody when as_nobody (root may write anywhere), and gives
// the directories their write bit back afterwards so that they can be removed.
inline std::vector<ChildResult> run_in_read_only_dirs(std::vector<ChildPlan> plans, bool as_nobody) {
  for (ChildPlan& p : plans) {
    std::filesystem::permissions(p.cwd, std::filesystem::perms(0555));
    p.as_nobody = as_nobody;
  }
  std::vector<ChildResult> results = run_children(plans);
  for (const ChildPlan& p : plans) std::filesystem::permissions(p.cwd, std::filesystem::perms(0755));
  return results;
}

#ifdef TESSARON_BIN
// The built tessaron program with the given words, run in dir.
inline ChildPlan tessaron_in(const std::string& dir, std::vector<std::string> words) {
  words.insert(words.begin(), TESSARON_BIN);
  ChildPlan s;
  s.argv = std::move(words);
  s.cwd = dir;
  return s;
}
#endif

}  // namespace tessaron::testing
