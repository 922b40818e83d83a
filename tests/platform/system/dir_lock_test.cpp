// ctest labels: threads
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/system/real_disk.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::ScratchDir;

TEST(DirLock, OneHolderAtATimeAndTheLockGoesWithItsHolder) {
  ScratchDir dir;
  auto first = std::make_unique<RealDisk>();
  RealDisk second;
  ASSERT_EQ(first->lock_dir(".", false), DirLock::Taken);
  EXPECT_EQ(second.lock_dir(".", false), DirLock::Busy);
  EXPECT_EQ(first->lock_dir(".", false), DirLock::Taken) << "the holder may ask again";

  // A waiting taker returns only once the holder has gone.
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    EXPECT_EQ(second.lock_dir(".", true), DirLock::Taken);
    got = true;
  });
  EXPECT_FALSE(got.load());
  first.reset();
  waiter.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(RealDisk().lock_dir(".", false), DirLock::Busy);

  // Nothing is left in the directory, and a directory that is not there gives no lock.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(RealDisk().lock_dir("no such dir", false), DirLock::Unavailable);
}
