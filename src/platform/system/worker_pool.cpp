#include "platform/system/worker_pool.h"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace tessaron {

namespace {

// Address space that starting a worker must leave to the rest of the run (the windows of the
// record file, the file layer's buffers, what the steps take): a worker is started only while
// this much can still be had beside its stack, so that a process with a low limit of its
// address space starts fewer workers rather than ones that leave the run no memory.
constexpr std::size_t kLeftForTheRun = std::size_t{16} << 20;

// Address space held, never touched, for as long as it lives.
class HeldSpace {
 public:
  explicit HeldSpace(std::size_t n)
      : n_(n), p_(::mmap(nullptr, n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~HeldSpace() {
    if (held()) ::munmap(p_, n_);
  }
  HeldSpace(const HeldSpace&) = delete;
  HeldSpace& operator=(const HeldSpace&) = delete;
  bool held() const { return p_ != MAP_FAILED; }

 private:
  std::size_t n_;
  void* p_;
};

}  // namespace

std::thread start_thread(std::function<void()> body) { return std::thread(std::move(body)); }

WorkerPool::WorkerPool(unsigned threads, const ThreadStarter& start) {
  workers_.reserve(threads);
  for (unsigned k = 0; k < threads; ++k) {
    // A process short of threads or of memory for their stacks (a low limit of its address
    // space) gets fewer workers; the ones that started do the work, and with none the tasks run
    // on the thread that posts them.
    const HeldSpace left(kLeftForTheRun);
    if (!left.held()) break;
    try {
      workers_.push_back(start([this] { work(); }));
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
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
