#include "files/nextlu.h"

#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "run.h"

namespace tessaron {

namespace {
constexpr std::int32_t kLastUnit = 50;
}

// Finds the first unit from the next number to try up to 50 with no file open on it. Numbers
// below the next number to try are never tried again, so a unit is handed out once a run.
std::int32_t nextlu(Run& r) {
  NextluState& st = r.nextlu;
  // The failure message below may need a unit for "_error.msg" when no output file is open;
  // there is none, and asking again would only report the failure again without end.
  if (st.failing) return -1;
  for (std::int32_t n = st.next; n <= kLastUnit; ++n) {
    if (!r.files.is_open(n)) {
      st.next = n + 1;
      return n;
    }
  }
  st.failing = true;
  mesag(r, "Fatal err in nextlu(), no unit available", kToBoth);
  end_run(r, kDefaultStopText, Reach::Screen);
}

}  // namespace tessaron
