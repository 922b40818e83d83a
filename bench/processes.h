// What both benchmark programs do with the programs they time: start one and wait for it, and
// check that the floor program made the channel files that tessaron makes.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace tessaron::bench {

// Keeps the bench, and whatever it starts (threads, commands), to the first core it may run on
// while it lives.
class OneCore {
 public:
  OneCore() {
    ::sched_getaffinity(0, sizeof all_, &all_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &all_)) {
        CPU_SET(c, &one);
        break;
      }
    ::sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCore() { ::sched_setaffinity(0, sizeof all_, &all_); }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;

 private:
  cpu_set_t all_{};
};

inline double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// How a timed program ended: its wall time, the processor time of it and all its threads, and
// whether it exited with status 0.
struct Ran {
  double wall = 0, cpu = 0;
  bool ok = false;
};

// Runs program (a path, or a name looked for on PATH) in the working directory with nothing for
// standard input, its standard output into out (a file made anew; /dev/null when empty) and the
// settings in env ("NAME=value") in its environment in place of any of the same name.
inline Ran run_timed(const std::string& program, const std::vector<std::string>& words,
                     const std::vector<std::string>& env, const std::string& out = "") {
  std::vector<std::string> args{program};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings(env);
  const auto set_here = [&env](const char* e) {
    for (const std::string& s : env)
      if (std::strncmp(e, s.c_str(), s.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!set_here(*e)) settings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : settings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out.empty())
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Ran r;
  timeval t0{}, t1{};
  ::gettimeofday(&t0, nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (started != 0) return r;
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  ::gettimeofday(&t1, nullptr);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.cpu = seconds(ru.ru_utime) + seconds(ru.ru_stime);
  r.wall = seconds(t1) - seconds(t0);
  return r;
}

// Why the channel files (chan*) in directory b are not those in a, the same names, bytes and times
// of last write; empty when they are.
inline std::string channel_files_differ(const std::filesystem::path& a, const std::filesystem::path& b) {
  namespace fs = std::filesystem;
  const auto names = [](const fs::path& d) {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename().string().rfind("chan", 0) == 0) n.insert(e.path().filename().string());
    return n;
  };
  const std::set<std::string> na = names(a), nb = names(b);
  if (na != nb)
    return std::to_string(na.size()) + " channel files against " + std::to_string(nb.size()) +
           ", not all of the same names";
  if (na.empty()) return "no channel files";
  for (const std::string& n : na) {
    struct stat sa {
    }, sb{};
    if (::stat((a / n).c_str(), &sa) != 0 || ::stat((b / n).c_str(), &sb) != 0) return n + " cannot be looked at";
    if (sa.st_mtim.tv_sec != sb.st_mtim.tv_sec || sa.st_mtim.tv_nsec != sb.st_mtim.tv_nsec)
      return n + " is dated otherwise";
    std::ifstream fa(a / n, std::ios::binary), fb(b / n, std::ios::binary);
    const std::string ca((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
    const std::string cb((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
    if (ca != cb) return n + " holds other bytes";
  }
  return "";
}

// Splits record (a path) by tessaron and by the floor program (its words floor_words, the record
// file's path after them), each in a fresh directory under scratch, and tells why the floor's
// channel files are not tessaron's; empty when they are. Both directories are removed again.
inline std::string floor_differs(const std::filesystem::path& scratch, const std::string& tessaron,
                                 const std::string& floor, const std::string& record,
                                 std::vector<std::string> floor_words) {
  namespace fs = std::filesystem;
  const fs::path was = fs::current_path();
  const fs::path t = scratch / "floor-check-tessaron", f = scratch / "floor-check-floor";
  fs::remove_all(t);
  fs::remove_all(f);
  fs::create_directories(t);
  fs::create_directories(f);
  floor_words.push_back(record);
  fs::current_path(t);
  const bool split = run_timed(tessaron, {record}, {}).ok && !fs::exists("SplitWas.bad");
  fs::current_path(f);
  const bool floored = run_timed(floor, floor_words, {}).ok;
  fs::current_path(was);
  std::string why = !split     ? "tessaron did not split " + record
                    : !floored ? "the floor program failed on " + record
                               : channel_files_differ(t, f);
  fs::remove_all(t);
  fs::remove_all(f);
  return why;
}

}  // namespace tessaron::bench
