// The child-process launcher, under the names the hardening tests know it by.
#pragma once

#include "support/child.h"

namespace tessaron::hardening {
using testing::ChildPlan;
using testing::ChildResult;
using testing::kNobody;
using testing::run_child;
using testing::run_children;
using testing::run_in_read_only_dirs;
#ifdef TESSARON_BIN
using testing::tessaron_in;
#endif
}  // namespace tessaron::hardening
