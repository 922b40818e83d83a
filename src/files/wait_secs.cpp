#include <algorithm>

#include "diagnostics/interrupted.h"
#include "files/system_call.h"
#include "platform/clock.h"
#include "run.h"

namespace tessaron {

namespace {
// The longest sleep between two readings: a hundredth of a second, the accuracy the waits have
// always had, at a cost of no more than a hundred wake-ups a second.
constexpr std::int64_t kStepNs = 10'000'000;
constexpr double kLongestSecs = 1e9;  // keeps the count of nanoseconds in range
}  // namespace

// Waits until at least `seconds` have passed. The wait is measured on the steady clock, not on
// the time of day, so it lasts as long as asked across midnight and across the change from
// summer time (on the time of day, a wait that spans the autumn change would last an hour more);
// and it sleeps in short steps instead of reading the clock without pause, so the processor is
// free meanwhile for the batch runner the handshake waits for. An interrupt ends it as a stop.
void wait_secs(Run& r, float seconds) {
  if (!(seconds > 0.0f)) return;  // nothing to wait for (also a NaN)
  const auto want = static_cast<std::int64_t>(std::min(static_cast<double>(seconds), kLongestSecs) * 1e9);
  const std::int64_t start = r.clock.steady_ns();
  for (;;) {
    // An interrupt ends the run within a step, however long the wait was to be.
    stop_if_interrupted(r);
    const std::int64_t left = want - (r.clock.steady_ns() - start);
    if (left <= 0) return;
    r.clock.sleep_ns(std::min(left, kStepNs));
  }
}

}  // namespace tessaron
