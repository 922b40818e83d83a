#include "platform/system/real_platform.h"

#include "platform/system/worker_pool.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace tessaron {

void StdConsole::note(bool written) {
  if (!written && lost_ == 0) lost_ = errno != 0 ? errno : EIO;
}

void StdConsole::line(std::string_view displayed) {
  errno = 0;
  note(std::fwrite(displayed.data(), 1, displayed.size(), out_) == displayed.size() && std::fputc('\n', out_) != EOF);
  shown_ = true;
  pending_ = false;
}

void StdConsole::prompt(std::string_view text) {
  errno = 0;
  note(std::fwrite(text.data(), 1, text.size(), out_) == text.size() && std::fflush(out_) == 0);
  shown_ = true;
  pending_ = true;
}

bool StdConsole::read_line(std::string& out) {
  std::fflush(out_);
  out.clear();
  int c = EOF;
  bool any = false;
  while ((c = std::fgetc(in_)) != EOF) {
    any = true;
    if (c == '\n') break;
    out += static_cast<char>(c);
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();  // a CRLF keyboard line
  // A terminal shows the typed line and its end on the screen; nothing else does.
  const bool echoed = c == '\n' && ::isatty(::fileno(in_)) == 1 && ::isatty(::fileno(out_)) == 1;
  if (pending_ && !echoed) {
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  pending_ = false;
  return any;
}

void StdConsole::flush() {
  errno = 0;
  note(std::fflush(out_) == 0);
}

int StdConsole::output_error() {
  flush();
  if (lost_ == 0 && out_missing_ && shown_) return EBADF;
  return lost_;
}

void StdConsole::error_line(std::string_view displayed) {
  // What was shown before stands before it, where both streams reach one terminal.
  flush();
  // The line and its end in one write, so that a reader of a standard error that other
  // processes share (runs side by side, xargs -P) never gets the line without its end.
  std::string line(displayed);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

DateTime SystemClock::now() {
  using namespace std::chrono;
  const auto t = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(t);
  const auto hund = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000 / 10;
  std::tm tm{};
  localtime_r(&secs, &tm);
  return DateTime{
      tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<std::int32_t>(hund)};
}

std::int64_t SystemClock::steady_ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep_ns(std::int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

namespace {
std::string exe_location() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

StandardStreams::StandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is fd: the lower ones are open by now.
    missing[fd] = true;
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got >= 0 && got != fd) ::close(got);
  }
}

RealPlatform::RealPlatform(int argc, char** argv) : RealPlatform(std::vector<std::string>(argv, argv + argc)) {}

RealPlatform::RealPlatform(std::vector<std::string> args)
    : console(stdout, stdin, streams.missing[1]), platform{disk, dirs, console, clock, {}, std::move(args), {}} {
  platform.places = &places;
  // A file-size limit must show as a failed write, not end the process. So must a screen that
  // has gone away (output piped into a program that has ended): the run goes on to its end, and
  // the report and the marker file tell how it went.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  platform.exe_path = exe_location();
  platform.interrupts = &interrupts;
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string kv = *e;
    if (kv.rfind("TESSARON_", 0) != 0) continue;
    auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  platform.settings = read_settings(env);
  // A large directory is read on as many threads as the split may use (one with
  // TESSARON_THREADS=1).
  dirs.set_listing_threads(std::max(1u, pool_workers(platform.settings)));
}

}  // namespace tessaron
