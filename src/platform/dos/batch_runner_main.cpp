// syscallr: the batch runner that tessaron's batch handshake talks to through marker files.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/batch_runner.h"
#include "platform/system/real_platform.h"

namespace {

// Set by SIGINT and SIGTERM; the serving loop ends at its next look.
std::atomic<bool> g_stop{false};
// The handler below may interrupt any thread at any point, and an atomic that used a lock could
// then deadlock, so a platform without a lock-free one does not build.
static_assert(std::atomic<bool>::is_always_lock_free);

// Only the flag is set here; nap sees it within one of its short steps, and serve before its next
// look.
extern "C" void on_signal(int) { g_stop.store(true); }

constexpr const char* kUsage =
    "Usage: syscallr [directory]\n"
    "\n"
    "Runs the commands that tessaron hands over through its batch handshake. syscallr watches\n"
    "the directory (the working directory when none is given) for the ready marker BatIsRdy;\n"
    "then it creates the busy marker sysCallr.Bsy, deletes BatIsRdy, runs each line of\n"
    "sysCall.bat in that directory and deletes sysCallr.Bsy when the command has ended.\n"
    "Letter case of the file names does not matter.\n"
    "\n"
    "Start it beside a tessaron run that uses the handshake, before the run, in the\n"
    "directory where tessaron keeps its handshake files:\n"
    "\n"
    "    syscallr [directory] &\n"
    "    tessaron ...\n"
    "\n"
    "It runs until it is stopped with Ctrl-C or kill (SIGINT or SIGTERM).\n"
    "\n"
    "Options:\n"
    "  -h, --help             this text\n"
    "  --poll SECONDS         pause between two looks at the directory (default 0.1)\n"
    "  --delay-start SECONDS  wait this long before the first look (a runner that comes late)\n"
    "  --hold SECONDS         keep sysCallr.Bsy this long after each command (a busy runner)\n";

// The whole text must be a number from 0 up to but not including 3600: "0.5" passes, while "5s"
// leaves text at end, "" moves end nowhere, and "nan" and "inf" fail the range. out is overwritten
// even when the result is false.
bool seconds(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out >= 0 && out < 3600;
}

}  // namespace

int main(int argc, char** argv) {
  tessaron::BatchRunnerOptions opt;
  double delay = 0;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    double* target = a == "--poll"          ? &opt.poll_secs
                     : a == "--delay-start" ? &delay
                     : a == "--hold"        ? &opt.hold_secs
                                            : nullptr;
    if (target) {
      // The count is tested first, so argv[i + 1] is read only where a value follows. A poll of 0
      // is refused because serve would then look again without a pause; the other two may be 0.
      if (i + 1 >= argc || !seconds(argv[i + 1], *target) || (target == &opt.poll_secs && *target <= 0)) {
        std::fprintf(stderr, "syscallr: %s needs a number of seconds\n", argv[i]);
        return 2;
      }
      ++i;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "syscallr: unknown option %s\n\n%s", argv[i], kUsage);
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      std::fprintf(stderr, "syscallr: one directory only\n\n%s", kUsage);
      return 2;
    }
  }
  // Done before the runner is built, since it finds its marker files relative to the working
  // directory.
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    if (ec) {
      std::fprintf(stderr, "syscallr: cannot work in %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
  }

  // The handlers are in place before the delay, so a signal during it cuts nap short and serve
  // then ends without a look.
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  tessaron::RealPlatform p(argc, argv);
  tessaron::nap(delay, g_stop);
  tessaron::BatchRunner runner(p.disk, p.dirs, p.console, p.platform.settings.drives, opt);
  // A signal during a batch does not skip its remaining lines: run_batch never tests the flag, and
  // poll_once still goes on to remove the busy marker.
  runner.serve(g_stop);
  p.console.flush();
  return 0;
}
