#include "platform/system/real_interrupts.h"

#include <signal.h>

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <string>

namespace tessaron {

namespace {

// The signal first noted. A handler reaches only what lies outside every object: this flag is
// the one piece of process-wide state outside the run, and the handler does nothing but set it.
std::atomic<int> g_noted{0};
static_assert(std::atomic<int>::is_always_lock_free, "a flag a signal handler may set");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void on_interrupt(int sig) {
  int none = 0;
  if (g_noted.compare_exchange_strong(none, sig)) return;
  // A second signal: the process ends by it at once, whatever the run is doing. The signal is
  // blocked while its handler runs, so it is delivered, with its default action, on return.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void RealInterrupts::catch_them() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaddset(&sa.sa_mask, s);  // one handler at a time
  // Calls the signal came in the middle of go on: the run looks at the flag at its own points.
  sa.sa_flags = SA_RESTART;
  for (int s : kSignals) {
    // A signal the process was started to ignore (nohup, a background job) stays ignored.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &sa, nullptr);
  }
}

int RealInterrupts::noted() const { return g_noted.load(); }

void RealInterrupts::forget_noted() { g_noted.store(0); }

void RealInterrupts::end_process_if_noted() {
  const int sig = g_noted.load();
  if (sig == 0) return;
  std::fflush(nullptr);
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  // A signal whose default action does not end the process (none of the three): the status a
  // shell gives a process ended by it.
  ::_exit(128 + sig);
}

std::string signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(sig);
  }
}

}  // namespace tessaron
