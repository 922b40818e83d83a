#include "platform/dos/batch_runner.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/text/fields.h"
#include "platform/text/text.h"

namespace tessaron {

namespace {
constexpr const char* kReady = "BatIsRdy";
constexpr const char* kBusy = "sysCallr.Bsy";
constexpr const char* kBatch = "sysCall.bat";
constexpr double kNapStep = 0.05;  // a sleep is cut into steps this long to notice a stop

// The lines of a file, without their line ends (LF or CRLF); false when it cannot be read.
bool read_lines(Disk& disk, const std::string& path, std::vector<std::string>& out) {
  Outcome err;
  auto in = disk.open_read(path, err);
  if (!in) return false;
  std::string all;
  char buf[4096];
  for (;;) {
    std::size_t got = 0;
    if (!in->read(buf, sizeof buf, got).ok()) return false;
    if (got == 0) break;
    all.append(buf, got);
  }
  std::size_t from = 0;
  while (from < all.size()) {
    std::size_t end = all.find('\n', from);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    from = end + 1;
  }
  return true;
}
}  // namespace

void nap(double secs, const std::atomic<bool>& stop) {
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(secs));
  while (!stop.load()) {
    const auto now = clock::now();
    if (now >= until) return;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(kNapStep));
    std::this_thread::sleep_for(std::min<clock::duration>(step, until - now));
  }
}

BatchRunner::BatchRunner(Disk& disk, DirWatcher& dirs, Console& con, const Drives& drives, BatchRunnerOptions opt)
    : names_(disk, dirs, drives), interp_(names_, con), con_(con), opt_(opt) {}

// Marker names are found without regard to letter case, as every DOS name is.
bool BatchRunner::present(const std::string& name) const {
  return names_.disk().stat(names_.host(name)).kind == Kind::Regular;
}

void BatchRunner::run_batch() {
  std::vector<std::string> lines;
  if (!read_lines(names_.disk(), names_.host(kBatch), lines)) {
    con_.line("syscallr: cannot read sysCall.bat; nothing run");
    return;
  }
  for (const std::string& line : lines) {
    if (sig_len(line) == 0) continue;
    const int st = interp_.run(line);
    con_.line("syscallr: ran [" + std::string(trimmed(line)) + "], status" + right_field(st, 4));
  }
}

bool BatchRunner::poll_once(const std::atomic<bool>& stop) {
  if (!present(kReady)) return false;
  Disk& disk = names_.disk();

  // The busy marker comes first: tessaron's second wait ends at the first look that finds no
  // busy marker, so it must exist before the ready marker goes.
  Outcome err;
  auto busy = disk.open_write(names_.host(kBusy), false, err);
  if (!busy || !busy->close().ok()) {
    if (!complained_) con_.line("syscallr: cannot create sysCallr.Bsy; the command stays waiting");
    complained_ = true;
    return false;
  }
  busy.reset();
  complained_ = false;
  // A ready marker that cannot be removed would have the command run again at every look, so
  // the command is then left alone.
  if (!disk.remove(names_.host(kReady)).ok()) {
    con_.line("syscallr: cannot delete BatIsRdy; the command is not run");
    (void)disk.remove(names_.host(kBusy));  // the complaint above is all that can be done for it
    return false;
  }

  run_batch();
  if (opt_.hold_secs > 0) nap(opt_.hold_secs, stop);
  if (!disk.remove(names_.host(kBusy)).ok()) con_.line("syscallr: cannot delete sysCallr.Bsy");
  return true;
}

void BatchRunner::serve(const std::atomic<bool>& stop) {
  if (present(kBusy))
    con_.line("syscallr: sysCallr.Bsy is present from earlier; delete it unless another syscallr works here");
  while (!stop.load()) {
    poll_once(stop);
    con_.flush();
    nap(opt_.poll_secs, stop);
  }
}

}  // namespace tessaron
