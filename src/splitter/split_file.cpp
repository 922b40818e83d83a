#include "splitter/split_file.h"

#include <algorithm>
#include <memory>
#include <string>

#include "calendar/file_dates.h"
#include "diagnostics/mesag.h"
#include "files/open_file.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"
#include "engine/block_scanner.h"
#include "splitter/dating.h"
#include "engine/split_fill.h"
#include "engine/split_steps.h"
#include "splitter/splitter.h"

namespace tessaron {

namespace {

// Closes the input and channel units when a split ends, however it ends: a stop of the run
// passes through here on its way out, and what was written of a channel file stays on disk.
struct UnitCloser {
  Run& r;
  std::int32_t in_unit, chan_unit;
  ~UnitCloser() {
    r.files.close(chan_unit);
    r.files.close(in_unit);
  }
};

// The plan of a split: one serial pass over the blocks as the scanner finds them. It decides
// per block whether the block goes to a channel file and starts that file's fill, and queues
// everything the run is to show and do as steps. It is handed no run: the steps are its only
// way to the screen, the report, the opener or a stop, so they come in block order.
class SplitPlan {
 public:
  SplitPlan(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& cursor, bool trace)
      : scan_(scan), fill_(fill), steps_(steps), cursor_(cursor), trace_(trace) {}

  // Queues the steps of every block, up to where the split ends.
  void run();

 private:
  // Queues the steps of one block; false when the split ends with it.
  bool block(const BlockHead& h);

  BlockScanner& scan_;
  SplitFill& fill_;
  SplitSteps& steps_;
  ChannelChoice cursor_;  // the channel choice as it stands when each block's turn comes
  const bool trace_;
};

void SplitPlan::run() {
  for (;;) {
    const BlockHead h = scan_.next_header();
    switch (h.kind) {
      case BlockHead::Kind::Block:
        if (!block(h)) return;
        continue;
      case BlockHead::Kind::ReadError:
        steps_.queue(step::ReadFailed{});
        return;
      case BlockHead::Kind::Tail:
        if (h.block == 1) {
          steps_.queue(step::ReadFailed{});
        } else {
          steps_.queue(step::FileEnd{h.cut, h.lines, h.block - 1});
        }
        return;
      case BlockHead::Kind::TooMany:
        steps_.queue(step::TooManyBlocks{});
        return;
      case BlockHead::Kind::NotRecord:
        steps_.queue(step::NotRecord{});
        return;
      case BlockHead::Kind::BadStation:
        steps_.queue(step::BadStation{h.station_line, scan_.header(h.station_line)});
        return;
    }
  }
}

bool SplitPlan::block(const BlockHead& h) {
  if (trace_) steps_.queue(step::Trace{h.volume, h.sta_chn, scan_.header(h.station_line)});
  const bool write = cursor_.takes(h.sta_chn);
  std::string chan;
  std::shared_ptr<ChannelFile> file;
  if (write) {
    chan = channel_file_name(h.sta_chn, h.volume);
    // A file of that name made earlier in the run, ahead of its turn or not, exists by now.
    bool taken = false;
    IoStatus made = IoStatus::Ok;
    file = fill_.open(chan, scan_.first_crlf(), scan_.header_lines(), taken, made);
    if (taken) {
      steps_.queue(step::Exists{chan});
      return false;
    }
    steps_.queue(step::Open{chan, scan_.first_crlf(), file, made});
    if (!file) return false;
  }
  const BlockBody body = scan_.read_body(trace_);
  if (!scan_.line41().empty()) steps_.queue(step::Line41{scan_.line41()});
  fill_.finish(file);
  if (body.end != BlockBody::End::EndLine) {
    steps_.queue(step::BlockStop{chan, file, body, h.block});
    return false;
  }
  if (!write) return true;
  // The rest of the input is not read once every requested channel has been written.
  const bool more = cursor_.all_channels || cursor_.advance();
  steps_.queue(step::Close{chan, file, cursor_.found, cursor_.wanted});
  return more;
}

}  // namespace

// One pass over the record file, read once in windows: the plan scans the blocks and lays out
// the work, the fill writes the channel files on the worker pool, and the steps do what the run
// shows and does in block order, on the run's thread.
std::string split_file(Run& r, std::string_view in_name, std::int32_t in_unit, std::int32_t chan_unit,
                       std::int32_t ktest, ChannelChoice& choice, bool last_file) {
  // The name whole (a path of any length), shown at least 12 characters wide.
  const std::string name = fixed(in_name, std::max<std::size_t>(12, trimmed(in_name).size()));
  show(r.con, FreeForm().t("Read file ").t(name));

  std::int32_t ierr = 0;
  opnfil(r, in_unit, name, "input", kOpenOrStop, ierr);
  const UnitCloser closer{r, in_unit, chan_unit};

  std::string file_date(8, ' '), file_time(9, ' ');
  std::int16_t date_err = 0;
  fildat(r, name, file_date, file_time, 24, date_err);
  // The texts cannot say which instant a local time the clock showed twice was, nor the year's
  // century: the record file's fold and its year in full go with them to the dating of its
  // channel files. A year that the dating command cannot carry is told once, here.
  const FileInfo info = r.files.names().find(name).info;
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
  SplitState& state = r.splitter().split_state();
  // A record file that fits in one window has nothing for workers to do beside the reader: it
  // is split on the run's own thread, and a run of such files never starts the worker pool.
  const bool small = info.kind == Kind::Regular && info.size <= state.window;
  if (!small && !state.pool) state.pool = std::make_shared<WorkerPool>(pool_workers(r.settings));

  SplitSteps steps(r, SplitSubject{name, chan_unit, file_date, file_time, fold, year}, choice);
  {
    SplitFill fill(*in, r.files, r.os.disk, small ? nullptr : state.pool.get(), state.window, steps, state.read_ahead);
    BlockScanner scan(fill.reader());
    SplitPlan(scan, fill, steps, choice, ktest >= 1).run();
    // After the run's last record file, the rest of the run looks up no name that it would need
    // a kept listing for: the watches end now, and the steps still to come give the kernel time
    // to be done with them before the process ends, which would otherwise wait for it.
    if (last_file) r.os.dirs.end_watches();
    steps.catch_up(true);
  }
  return steps.shortfall();
}

}  // namespace tessaron
