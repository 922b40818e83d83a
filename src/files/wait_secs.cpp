#include "files/system_call.h"

#include "platform/clock.h"
#include "run.h"

namespace tessaron {

namespace {

// Seconds from start to now, in single precision as the waits have always measured them. An
// hour below the start hour means that midnight has passed, so 24 is added to it first.
float elapsed(const DateTime& start, const DateTime& now) {
  std::int32_t hour = now.hour;
  if (hour < start.hour) hour += 24;
  return static_cast<float>(hour - start.hour) * 3600.0f + static_cast<float>(now.minute - start.minute) * 60.0f +
         static_cast<float>(now.hund - start.hund) / 100.0f + static_cast<float>(now.second - start.second);
}

}  // namespace

// A busy wait on the run's clock: it reads the clock once as the start and then again and again,
// without giving up the processor, until at least `seconds` have passed. Its accuracy is the
// clock's, a hundredth of a second.
void wait_secs(Run& r, float seconds) {
  const DateTime start = r.clock.now();
  for (;;) {
    if (elapsed(start, r.clock.now()) >= seconds) return;
  }
}

}  // namespace tessaron
