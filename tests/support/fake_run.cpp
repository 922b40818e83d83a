#include "support/fake_run.h"

#include "diagnostics/mesag.h"

namespace tessaron::testing {

void designate_report(Run& r, std::int32_t unit, const char* name) {
  std::int32_t w = -unit;
  mesag(r, "Initialize", w);
  r.files.open(unit, name, OpenStatus::Unknown, Position::Start, Access::Write);
}

}  // namespace tessaron::testing
