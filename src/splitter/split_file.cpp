#include "splitter/split_file.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "calendar/file_dates.h"
#include "diagnostics/mesag.h"
#include "engine/block_scanner.h"
#include "engine/range_stream.h"
#include "engine/side_plan.h"
#include "engine/split_fill.h"
#include "engine/split_plan.h"
#include "engine/split_steps.h"
#include "files/open_file.h"
#include "platform/system/worker_pool.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"
#include "splitter/run_steps.h"

namespace tessaron {

namespace {

// Closes the input and channel units when a split ends, however it ends: a stop of the run
// passes through here on its way out, and what was written of a channel file stays on disk.
// Moving it hands the closing on.
class UnitCloser {
 public:
  UnitCloser(Run& r, std::int32_t in_unit, std::int32_t chan_unit) : r_(&r), in_unit_(in_unit), chan_unit_(chan_unit) {}
  UnitCloser(UnitCloser&& o) noexcept
      : r_(std::exchange(o.r_, nullptr)), in_unit_(o.in_unit_), chan_unit_(o.chan_unit_) {}
  UnitCloser(const UnitCloser&) = delete;
  UnitCloser& operator=(const UnitCloser&) = delete;
  UnitCloser& operator=(UnitCloser&&) = delete;
  ~UnitCloser() {
    if (!r_) return;
    r_->files.close(chan_unit_);
    r_->files.close(in_unit_);
  }

 private:
  Run* r_;
  std::int32_t in_unit_, chan_unit_;
};

// The objects of one split. Members end in the reverse of their order here, which is the order
// they must end in: the scanner reads through the fill's reader; the fill's end stops its jobs
// and removes the files whose open step never came, and it calls the steps (its pace) until
// then; the steps call the acts, which reach the run; the units close last, once no job writes.
struct OneSplit {
  OneSplit(Run& r, UnitCloser units_open, ReadStream& in, WorkerPool* pool, const SplitState& state,
           SplitSubject subject, ChannelChoice& choice, DatingState& dating)
      : units(std::move(units_open)),
        acts(r, std::move(subject), choice, dating),
        steps(acts),
        fill(in, r.files, r.os.disk, pool, state.window, steps, state.read_ahead),
        scan(fill.reader()) {}

  UnitCloser units;
  RunSteps acts;
  SplitSteps steps;
  SplitFill fill;
  BlockScanner scan;
};

}  // namespace

// One pass over the record file, read once in windows: the plan scans the blocks and lays out
// the work, the fill writes the channel files on the worker pool, and the steps do what the run
// shows and does in block order, on the run's thread.
std::string split_file(Run& r, std::string_view in_name, std::int32_t in_unit, std::int32_t chan_unit,
                       std::int32_t ktest, SplitState& state, DatingState& dating, ChannelChoice& choice,
                       bool last_file, std::string_view read_as) {
  // The name whole (a path of any length), shown at least 12 characters wide.
  const std::string name = fixed(in_name, std::max<std::size_t>(12, trimmed(in_name).size()));
  show(r.con, FreeForm().t("Read file ").t(name));
  const std::string at = read_as.empty() ? name : fixed(read_as, std::max<std::size_t>(12, read_as.size()));

  std::int32_t ierr = 0;
  opnfil(r, in_unit, at, "input", kOpenOrStop, ierr);
  UnitCloser units{r, in_unit, chan_unit};

  std::string file_date(8, ' '), file_time(9, ' ');
  std::int16_t date_err = 0;
  fildat(r, at, file_date, file_time, 24, date_err);
  // The texts cannot say which instant a local time the clock showed twice was, nor the year's
  // century: the record file's fold and its year in full go with them to the dating of its
  // channel files. A year that the dating command cannot carry is told once, here.
  const FileInfo info = r.files.names().find(at).info;
  const int fold = date_err == 0 ? info.mtime.fold : 0;
  std::optional<std::int32_t> year;
  if (date_err == 0) year = info.mtime.year;
  if (!command_date(file_date, year)) {
    mesag(r, "Note: " + std::string(trimmed(name)) + " is dated in a year outside 1 to 9999,", kToBoth);
    mesag(r, "      its channel files will have today's date", kToBoth);
  }

  ReadStream* in = r.files.stream(in_unit);
  if (!in) {
    // Nothing to read on the unit: as a file that ends at once.
    mesag(r, "Err reading input file", kToBoth);
    return std::string(trimmed(name)) + " not read";
  }
  // A record file that fits in one window has nothing for workers to do beside the reader: it
  // is split on the run's own thread, and a run of such files never starts the worker pool.
  const bool small = info.kind == Kind::Regular && info.size <= state.window;
  if (!small && !state.pool) state.pool = std::make_shared<WorkerPool>(pool_workers(r.settings));
  // A large record file, with workers to spare beside the run's thread, has its blocks read side
  // by side; with the trace on, line 41 of each block is shown, and the one reader reads them.
  const bool side = !small && info.kind == Kind::Regular && info.size >= state.side_by_side_from && ktest < 1 &&
                    in->positional() && state.pool->threads() >= 2;
  // The one reader reads on from where the reading side by side ends.
  RangeStream serial(*in, 0);

  OneSplit split(r, std::move(units), side ? serial : *in, small ? nullptr : state.pool.get(), state,
                 SplitSubject{name, chan_unit, file_date, file_time, fold, year}, choice, dating);
  // Steps run from inside the plan (the fill and the reader catch up with them as they go).
  if (side) {
    plan_split_side_by_side(split.scan, split.fill, split.steps, choice,
                            SideRead{*in, info.size, serial, *state.pool, state.window});
  } else {
    plan_split(split.scan, split.fill, split.steps, choice, ktest >= 1);
  }
  // After the run's last record file, the rest of the run looks up no name that it would need
  // a kept listing for: the watches end now, and the steps still to come give the kernel time
  // to be done with them before the process ends, which would otherwise wait for it.
  if (last_file) r.os.dirs.end_watches();
  split.steps.catch_up(true);
  return split.acts.shortfall();
}

}  // namespace tessaron
