// Runs a built program in the working directory with the given words and no keyboard, and
// gives back its exit status and what it wrote to standard output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tessaron::testing {

struct Ran {
  int status = -1;  // exit status; -1 when the program did not exit normally (a signal)
  std::string out;
  std::string err;  // standard error, when it was kept apart (run_binary_apart)
  std::vector<std::string> lines() const { return lines_of(out); }
  std::vector<std::string> err_lines() const { return lines_of(err); }

  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
};

namespace detail {
// Standard error goes with standard output, or into err_file when one is given.
inline Ran spawn_and_wait(const std::string& program, const std::vector<std::string>& words,
                          const std::map<std::string, std::string>& env, const std::string& argv0,
                          std::FILE* err_file) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err_file ? ::fileno(err_file) : pipefd[1], 2);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::vector<std::string> args{argv0.empty() ? program : argv0};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envs;
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    if (kv.rfind("TESSARON_", 0) != 0) envs.push_back(kv);
  }
  for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  Ran r;
  char buf[65536];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  if (rc != 0) return r;
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
}  // namespace detail

inline Ran run_binary(const std::string& program, const std::vector<std::string>& words,
                      const std::map<std::string, std::string>& env = {}, const std::string& argv0 = "") {
  return detail::spawn_and_wait(program, words, env, argv0, nullptr);
}

// As run_binary, with standard error kept apart in err: for output that must stay clean of
// diagnostics, such as rows that a script reads.
inline Ran run_binary_apart(const std::string& program, const std::vector<std::string>& words) {
  std::FILE* f = std::tmpfile();
  if (!f) return {};
  Ran r = detail::spawn_and_wait(program, words, {}, "", f);
  std::rewind(f);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) r.err.append(buf, n);
  std::fclose(f);
  return r;
}

}  // namespace tessaron::testing
