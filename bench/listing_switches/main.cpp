// The program with its directory listing machinery switched off in parts, for the whole-run
// benchmarks alone (never installed): the settings in its environment say what is off.
//   BENCH_LISTING_THREADS=1  a large directory's names are read on one thread, not in ranges
//                            of their hash on several;
//   BENCH_KEEP_LISTINGS=0    no listing is kept: no directory is watched, and every lookup that
//                            needs a directory's names reads them afresh.
// Everything else is the program as it is installed.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/system/real_dir_watcher.h"
#include "platform/system/real_platform.h"
#include "platform/system/worker_pool.h"
#include "splitter/process_run.h"

namespace {

// The real directory watcher, whose listings are never watched nor taken for settled when keep
// is false.
class SwitchedDirs : public tessaron::RealDirWatcher {
 public:
  explicit SwitchedDirs(bool keep) : keep_(keep) {}
  int watch(const std::string& dir) override { return keep_ ? RealDirWatcher::watch(dir) : -1; }
  bool settled(const tessaron::DirVersion& v) override { return keep_ && RealDirWatcher::settled(v); }

 private:
  bool keep_;
};

bool setting_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  tessaron::RealPlatform os(argc, argv);
  SwitchedDirs dirs(!setting_is("BENCH_KEEP_LISTINGS", "0"));
  dirs.set_listing_threads(
      setting_is("BENCH_LISTING_THREADS", "1") ? 1u : std::max(1u, tessaron::pool_workers(os.platform.settings)));
  tessaron::Platform p{os.platform.disk,    dirs, os.console, os.clock, os.platform.settings, os.platform.args,
                       os.platform.exe_path};
  return tessaron::run_process(p);
}
