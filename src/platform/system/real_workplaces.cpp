#include "platform/system/real_workplaces.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/system/progress_line.h"
#include "platform/system/real_interrupts.h"
#include "platform/system/real_platform.h"
#include "platform/system/worker_pool.h"

namespace tessaron {

std::string progress_text(std::size_t done, std::size_t total, std::size_t incomplete) {
  return "tessaron: " + std::to_string(done) + " of " + std::to_string(total) + " directories done, " +
         std::to_string(incomplete) + " incomplete";
}

std::string RealWorkplaces::here() {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

int RealWorkplaces::make(const std::string& dir, std::vector<std::string>& made) {
  made.clear();
  if (dir.empty()) return ENOENT;
  // Each directory on the way, from the first below the start: one that is there is passed
  // through (a file or a link to nowhere fails at the last look), a missing one is made.
  for (std::size_t k = 1; k <= dir.size(); ++k) {
    if (k < dir.size() && dir[k] != '/') continue;
    const std::string part = dir.substr(0, k);
    if (!part.empty() && part.back() == '/') continue;  // "a//b"
    // A directory that is there is only looked at: a mkdir that finds it takes the lock of the
    // directory above for writing all the same, which runs side by side would queue on.
    struct stat there {};
    if (k < dir.size() && ::stat(part.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) continue;
    if (::mkdir(part.c_str(), 0777) == 0) {
      made.push_back(part);
      continue;
    }
    const int e = errno;
    struct stat st {};
    if (e == EEXIST && ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    unmake(made);
    made.clear();
    return e == EEXIST ? ENOTDIR : e;
  }
  return 0;
}

int RealWorkplaces::make_for_many(const std::string& dir, std::vector<std::string>& made) {
  const int e = make(dir, made);
  if (e != 0 || made.empty() || made.back() != dir) return e;
  // ext4 places the directories made in a directory marked as a top of hierarchies apart, each
  // with its files, as it does those made at the root; elsewhere the directories made in one
  // share its part of the disk, and runs side by side queue on its allocation (on a file system
  // without a journal each new file also passes over every slot freed in the last seconds).
  // A file system without the mark refuses it, which changes nothing.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_TOPDIR_FL) == 0) {
    flags |= FS_TOPDIR_FL;
    (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  ::close(fd);
  return 0;
}

void RealWorkplaces::unmake(const std::vector<std::string>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

int RealWorkplaces::enter(const std::string& dir) { return ::chdir(dir.c_str()) == 0 ? 0 : errno; }

unsigned RealWorkplaces::cores() { return usable_cores(); }

namespace {

// Writes all of text on descriptor fd; a reader that went away takes nothing more.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// One run in a process of its own: its two pipes, what came through them before its turn, the
// last line of its standard output.
struct Child {
  pid_t pid = -1;
  std::array<int, 2> fd{-1, -1};    // the reading ends of its standard output and standard error
  std::array<std::string, 2> held;  // what it wrote before its turn came
  std::string partial;              // standard output after its last line end
  std::vector<std::string> last_lines;
  bool ended = false;  // reaped
  bool said = false;   // wrote on standard error
  int status = 0;
};

// The three signals that interrupt a run.
sigset_t interrupt_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void keep_line(Child& c, std::string line) {
  if (line.find_first_not_of(" \r") == std::string::npos) return;
  if (c.last_lines.size() == 3) c.last_lines.erase(c.last_lines.begin());
  c.last_lines.push_back(std::move(line));
}

// Keeps the last lines of standard output that are not blank: the run's last words on how it went.
void note_lines(Child& c, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', from)) {
    std::string line = c.partial;
    line.append(text.substr(from, nl - from));
    c.partial.clear();
    keep_line(c, std::move(line));
    from = nl + 1;
  }
  c.partial.append(text.substr(from));
}

// The child's side: standard output and error into its pipes, standard input from nothing when
// several runs go at once (no keyboard line can go to the right one), a platform of its own.
// Each run is a process group of its own, so that a signal from the terminal reaches the
// command alone, which passes it on to each run once (a run takes a second signal as one that
// ends it at once); and so, as it could not read the keyboard, its standard input is nothing.
[[noreturn]] void child_run(std::size_t k, int out_w, int err_w, bool out_tty, const sigset_t& mask,
                            const std::function<int(std::size_t, Platform&)>& body) {
  RealInterrupts::forget_noted();
  ::setpgid(0, 0);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::dup2(out_w, 1);
  ::dup2(err_w, 2);
  ::close(out_w);
  ::close(err_w);
  {
    const int nul = ::open("/dev/null", O_RDONLY);
    if (nul >= 0 && nul != 0) {
      ::dup2(nul, 0);
      ::close(nul);
    }
  }
  // A pipe would take every line of the screen in a write of its own; the lines still come
  // as they are shown where the parent shows them on a terminal.
  std::setvbuf(stdout, nullptr, out_tty ? _IOLBF : _IOFBF, 1 << 16);
  int status = 2;
  {
    RealPlatform fresh(std::vector<std::string>{"tessaron"});
    status = body(k, fresh.platform);
    // A run interrupted ends its process by the same signal, as a command of its own would.
    fresh.interrupts.end_process_if_noted();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

// Each run is a fork of this process, which at that moment runs no other thread: the child enters
// its own directory and makes a platform of its own there, so that it shares no directory watches,
// no locks and no buffered output with the others.
//
// The interrupts are blocked but while the command waits for its runs (ppoll), so that one that
// comes is seen there at once and never between a look and the wait.
void RealWorkplaces::side_by_side(std::size_t count, unsigned width, Interrupts* interrupts,
                                  const std::function<int(std::size_t, Platform&)>& body,
                                  const std::function<std::string(std::size_t, const PlaceOutcome&)>& done) {
  if (width == 0) width = 1;
  const sigset_t blocked = interrupt_signals();
  sigset_t open_mask;
  ::sigprocmask(SIG_BLOCK, &blocked, &open_mask);
  const auto noted = [interrupts] { return interrupts != nullptr ? interrupts->noted() : 0; };
  bool passed_on = false;
  std::vector<Child> kids(count);
  const bool out_tty = ::isatty(1) == 1;
  ProgressLine progress(count > 1 && ::isatty(2) == 1, out_tty, count,
                        [](int fd, std::string_view text) { write_all(fd, text); });
  std::size_t next = 0, turn = 0, running = 0;
  progress.draw();

  const auto pass_on = [&](std::size_t k, int which, std::string_view text) {
    if (which == 0) note_lines(kids[k], text);
    if (which == 1) kids[k].said = true;
    if (k != turn) {
      kids[k].held[which].append(text.data(), text.size());
      return;
    }
    progress.pass(which + 1, text);
  };

  while (turn < count) {
    if (noted() != 0) {
      // No run is started after an interrupt; those going on are told of it once.
      if (!passed_on)
        for (std::size_t k = turn; k < next; ++k)
          if (!kids[k].ended && kids[k].pid > 0) ::kill(kids[k].pid, noted());
      passed_on = true;
      for (; next < count; ++next) {
        kids[next].ended = true;
        kids[next].status = 1;
        kids[next].last_lines = {"not split: the command was interrupted by " + signal_name(noted())};
      }
    }
    while (next < count && running < width) {
      int out[2], err[2];
      if (::pipe(out) != 0) break;
      if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        break;
      }
      std::fflush(nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        for (std::size_t j = 0; j < next; ++j)
          for (int& f : kids[j].fd)
            if (f >= 0) ::close(f);
        ::close(out[0]);
        ::close(err[0]);
        child_run(next, out[1], err[1], out_tty, open_mask, body);
      }
      ::close(out[1]);
      ::close(err[1]);
      if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        break;
      }
      kids[next].pid = pid;
      kids[next].fd[0] = out[0];
      kids[next].fd[1] = err[0];
      ++next;
      ++running;
    }
    if (running == 0 && next < count) {
      // No process could be had: the run is made here, in this process's turn.
      kids[next].ended = true;
      kids[next].status = 2;
      ++next;
    }

    std::vector<pollfd> fds;
    std::vector<std::pair<std::size_t, int>> whose;
    for (std::size_t k = turn; k < next; ++k)
      for (int which = 0; which < 2; ++which)
        if (kids[k].fd[which] >= 0) {
          fds.push_back(pollfd{kids[k].fd[which], POLLIN, 0});
          whose.emplace_back(k, which);
        }
    if (!fds.empty() && ::ppoll(fds.data(), fds.size(), nullptr, &open_mask) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[65536];
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const auto [k, which] = whose[i];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        pass_on(k, which, std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      ::close(kids[k].fd[which]);
      kids[k].fd[which] = -1;
      if (kids[k].fd[0] < 0 && kids[k].fd[1] < 0 && !kids[k].ended) {
        int ws = 0;
        while (::waitpid(kids[k].pid, &ws, 0) < 0 && errno == EINTR) {
        }
        kids[k].ended = true;
        kids[k].status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 1;
        --running;
      }
    }

    // The runs whose turn has come and that have ended: what they held is passed on, then what
    // is said of them; the next in turn passes on what it has held so far and then goes live.
    while (turn < count && kids[turn].ended) {
      Child& c = kids[turn];
      keep_line(c, c.partial);
      PlaceOutcome o{c.status == 0 ? 0 : c.status == 2 ? 2 : 1, c.last_lines, c.said};
      const std::string line = done(turn, o);
      progress.count(o.status == 0);
      if (!line.empty()) {
        progress.pass(2, line + "\n");
      }
      c = Child{};
      ++turn;
      if (turn < count) {
        for (int which = 0; which < 2; ++which) {
          std::string held;
          held.swap(kids[turn].held[which]);
          if (held.empty()) continue;
          progress.pass(which + 1, held);
        }
      }
      progress.draw();
    }
  }
  progress.end();
  ::sigprocmask(SIG_SETMASK, &open_mask, nullptr);
}

}  // namespace tessaron
