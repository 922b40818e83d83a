#include "platform/worker_pool.h"

#include <sched.h>

#include <algorithm>

namespace tessaron {

WorkerPool::WorkerPool(unsigned threads) {
  workers_.reserve(threads);
  for (unsigned k = 0; k < threads; ++k) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    ending_ = true;
  }
  cv_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void WorkerPool::post(std::function<void()> task) {
  if (workers_.empty()) {
    task();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(task));
  }
  cv_.notify_one();
}

void WorkerPool::work() {
  std::function<void()> task;
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and nothing left to do
    task = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    task();
    task = nullptr;  // what the task holds goes before the worker counts as idle
    lock.lock();
    if (--busy_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

bool WorkerPool::wait_idle(std::chrono::steady_clock::duration most) {
  std::unique_lock<std::mutex> lock(mu_);
  return idle_.wait_for(lock, most, [this] { return busy_ == 0 && queue_.empty(); });
}

unsigned usable_cores() {
  // The cores the process may run on (taskset or a container may allow fewer than there are).
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned pool_workers(unsigned threads) {
  const unsigned want = threads >= 1 ? threads : usable_cores();
  // One thread is the run's own: it needs no workers beside it.
  return want <= 1 ? 0 : std::min(want, WorkerPool::kMaxThreads);
}

unsigned pool_workers(const Settings& settings) { return pool_workers(settings.threads); }

}  // namespace tessaron
