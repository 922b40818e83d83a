// A small pool of worker threads for work whose outcome does not depend on when it runs, such
// as filling files that the run shows and closes in its own order afterwards.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/settings.h"

namespace tessaron {

// Starts a thread that runs body; throws as std::thread does (std::system_error) when the system
// gives no more threads. The pool's own starts them as std::thread; a test hands in one that
// fails, to see a pool with fewer workers than it was asked for.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// The starter that makes a std::thread.
std::thread start_thread(std::function<void()> body);

class WorkerPool {
 public:
  static constexpr unsigned kMaxThreads = 8;

  // Up to threads workers, as many as the system lets start: a worker that cannot be started
  // means one fewer (threads() tells how many there are), never a failure. With none, every
  // task runs at once on the thread that posts it.
  explicit WorkerPool(unsigned threads, const ThreadStarter& start = start_thread);
  // Runs what is still queued, then ends the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs task on a worker (or here, without workers). Tasks must not throw.
  void post(std::function<void()> task);
  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
  // Waits until no task is queued and no worker is running one (what a task held let go), at
  // most for `most`; whether the pool is idle then. For a pool that outlives the work it was
  // lent to: the next user must find nothing of the last one's left in it.
  bool wait_idle(std::chrono::steady_clock::duration most);

 private:
  void work();
  std::mutex mu_;
  std::condition_variable cv_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  unsigned busy_ = 0;  // workers running a task
  bool ending_ = false;
  std::vector<std::thread> workers_;
};

// The cores this process may run on.
unsigned usable_cores();

// The workers a run uses for the threads its settings ask for (Settings::threads): that many
// threads when set (one thread: no workers, everything on the run's own thread), else one per
// core it may run on; at most kMaxThreads either way.
unsigned pool_workers(unsigned threads);
// The same, for the settings whole.
unsigned pool_workers(const Settings& settings);

}  // namespace tessaron
