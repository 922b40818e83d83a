#include "files/nextlu.h"

#include <gtest/gtest.h>

#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::FakeRun;

TEST(NextluUnits, HandsOutEachUnitOnce) {
  FakeRun f;
  tessaron::Run& r = *f;
  EXPECT_EQ(nextlu(r), 14);
  EXPECT_EQ(nextlu(r), 15);
}

}  // namespace
}  // namespace tessaron
