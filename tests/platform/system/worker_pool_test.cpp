// ctest labels: threads
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/system/worker_pool.h"

using namespace tessaron;

TEST(WorkerPool, RunsEveryTaskOnWorkersOrAtOnceWithoutThem) {
  for (const unsigned threads : {0u, 1u, 4u}) {
    SCOPED_TRACE(threads);
    std::atomic<int> sum{0};
    std::atomic<int> here{0};
    const auto self = std::this_thread::get_id();
    {
      WorkerPool pool(threads);
      EXPECT_EQ(pool.threads(), threads);
      for (int k = 1; k <= 100; ++k)
        pool.post([&, k] {
          sum += k;
          if (std::this_thread::get_id() == self) ++here;
        });
      if (threads == 0) {
        EXPECT_EQ(sum, 5050) << "each task has run when post returns";
      }
    }  // the pool runs what is queued before it ends
    EXPECT_EQ(sum, 5050);
    EXPECT_EQ(here, threads == 0 ? 100 : 0);
  }
}

// A worker that cannot be started (the system has no thread, or no memory for one, to give)
// means one fewer: the pool has the ones that started and runs every task on them, or at once
// on the posting thread when none started.
TEST(WorkerPool, AWorkerThatCannotBeStartedMeansOneFewer) {
  for (const unsigned started : {0u, 1u, 3u}) {
    SCOPED_TRACE(started);
    unsigned left = started;
    int asked = 0;
    const ThreadStarter starter = [&](std::function<void()> body) {
      ++asked;
      if (left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      --left;
      return start_thread(std::move(body));
    };
    std::atomic<int> sum{0}, here{0};
    const auto self = std::this_thread::get_id();
    {
      WorkerPool pool(4, starter);
      EXPECT_EQ(pool.threads(), started);
      EXPECT_EQ(asked, static_cast<int>(started) + 1) << "no more are asked for once one could not be started";
      for (int k = 1; k <= 100; ++k)
        pool.post([&, k] {
          sum += k;
          if (std::this_thread::get_id() == self) ++here;
        });
      EXPECT_TRUE(pool.wait_idle(std::chrono::seconds(60)));
      EXPECT_EQ(sum, 5050);
    }
    EXPECT_EQ(here, started == 0 ? 100 : 0);
  }
}

TEST(WorkerPool, IdleOnlyWhenNoTaskIsQueuedOrRunningAndNoneHoldsAnything) {
  using namespace std::chrono_literals;
  EXPECT_TRUE(WorkerPool(0).wait_idle(0s));
  WorkerPool pool(2);
  EXPECT_TRUE(pool.wait_idle(0s));
  for (int round = 0; round < 2; ++round) {  // a pool that was idle takes work as before
    SCOPED_TRACE(round);
    std::latch go(1);
    std::atomic<int> ran{0};
    auto held = std::make_shared<int>(0);
    // Two tasks wait on the latch and two more wait in the queue behind them.
    for (int k = 0; k < 4; ++k)
      pool.post([&go, &ran, held] {
        go.wait();
        ++ran;
      });
    EXPECT_FALSE(pool.wait_idle(20ms));
    go.count_down();
    ASSERT_TRUE(pool.wait_idle(60s));
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(held.use_count(), 1) << "a task still held what it was given";
  }
}

TEST(WorkerPool, WorkersFromTheSettingOrTheCores) {
  const unsigned cores = usable_cores();
  const unsigned by_cores = cores <= 1 ? 0 : std::min(cores, WorkerPool::kMaxThreads);
  struct Case {
    const char* setting;  // nullptr: not set
    unsigned workers;
  } cases[] = {
      {nullptr, by_cores},
      {"1", 0},
      {"2", 2},
      {"8", 8},
      {"64", 8},
      // Not a count of threads: as if not set.
      {"0", by_cores},
      {"-3", by_cores},
      {"four", by_cores},
      {"4x", by_cores},
      {"", by_cores},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(not set)");
    std::map<std::string, std::string> env;
    if (c.setting) env["TESSARON_THREADS"] = c.setting;
    EXPECT_EQ(pool_workers(read_settings(env)), c.workers);
  }
}
