#include "support/fake_run.h"

#include "diagnostics/mesag.h"

namespace tessaron::testing {

void designate_report(Run& r, std::int32_t unit, const char* name) {
  std::int32_t w = -unit;
  mesag(r, "Initialize", w);
  // A report that could not be opened shows in what the test finds written there.
  (void)r.files.open(unit, name, OpenStatus::Unknown, Position::Start, Access::Write);
}

}  // namespace tessaron::testing
