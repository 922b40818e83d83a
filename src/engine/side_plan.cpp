#include "engine/side_plan.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/block_bounds.h"
#include "engine/block_header.h"
#include "engine/block_workers.h"
#include "engine/record_reader.h"
#include "engine/split_plan.h"

namespace tessaron {

namespace {

// The buffer each worker reads its stretches of the file into for the first look: small, so
// that it stays in the core's own cache while the bytes are looked at.
constexpr std::size_t kBoundsBuffer = std::size_t{64} << 10;
// The workers' windows together take what sixteen of the usual size take, no more memory than
// the one reader's windows, so that a split read side by side stays as small as one read by the
// one reader. Each worker (one window each, and one more for a line that runs into the next)
// reads in as large a window as that leaves, up to four times the usual size and at least the
// usual size: it writes the lines of each window in one go, and larger writes cost the file
// system less per byte (a split of 400 blocks in 389 MB on seven workers took about a tenth less
// time in windows of 512 KiB than in those of 256 KiB).
constexpr std::size_t kWorkerWindowsBudget = 16;
constexpr std::size_t kWorkerWindowMost = 4;

std::size_t worker_window(std::size_t usual, unsigned workers) {
  const std::size_t share = kWorkerWindowsBudget * usual / (workers + std::size_t{1});
  const std::size_t step = std::max<std::size_t>(usual / 4, 1);
  return std::clamp(share - share % step, usual, kWorkerWindowMost * usual);
}

// The windows a block's header is read in, on the run's thread: a header is a few lines.
constexpr std::size_t kHeadWindow = std::size_t{16} << 10;
// Blocks found at least, for the reading side by side to be worth its first look.
constexpr std::size_t kLeastBlocks = 4;
// What the channel files of a record file take at most beyond twice its size (each line end may
// become two bytes): ten header lines of 80 characters and CRLF for every block.
constexpr std::uint64_t kHeadersAtMost = std::uint64_t{kMaxBlocksPerFile} * kBlockHeaderLines * (kRecordLineLen + 2);

// Where the split goes on in the one reader's way: at block `blocks` + 1, which begins at
// `offset`, the plan's cursor at `cursor` there.
struct GoOn {
  std::uint64_t offset = 0;
  int blocks = 0;
  bool crlf = false;
  ChannelCursor cursor;
};

// One block the plan has decided, before it is known whole.
struct Decided {
  std::string chan;                   // its channel file's name; empty for a block not written
  std::shared_ptr<ChannelFile> file;  // null for a block not written
  ChannelCursor after;                // the plan's cursor after it
  ChannelCursor before;
};

class SidePlan {
 public:
  SidePlan(SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice, const SideRead& side, BlockBounds& bounds)
      : fill_(fill),
        steps_(steps),
        choice_(choice),
        side_(side),
        bounds_(bounds),
        head_windows_(2, std::min(side.window, kHeadWindow)),
        workers_(side.file, static_cast<std::size_t>(kMaxBlocksPerFile), side.pool,
                 worker_window(side.window, side.pool.threads())) {
    steps_.refill = [this] { return refill(); };
  }
  ~SidePlan() { steps_.refill = nullptr; }
  SidePlan(const SidePlan&) = delete;
  SidePlan& operator=(const SidePlan&) = delete;

  // Plans the blocks read side by side; where the split goes on, or nothing once it has ended.
  std::optional<GoOn> run();

 private:
  bool refill();
  void queue_whole();

  SplitFill& fill_;
  SplitSteps& steps_;
  const ChannelChoice& choice_;
  const SideRead& side_;
  BlockBounds& bounds_;
  bool crlf_ = false;
  std::vector<Decided> decided_;
  std::size_t whole_ = 0;           // the blocks known whole, whose steps are queued
  std::optional<std::size_t> cut_;  // the first block found not whole
  WindowPool head_windows_;         // the headers are read in these, on the run's thread
  BlockWorkers workers_;            // ends before the files above, which its workers write into
};

// The pace's refill: queues the steps of the next decided block once it is known whole; false
// when there is none, or it is not whole (then the split goes on from it in the one reader's way).
bool SidePlan::refill() {
  if (cut_ || whole_ >= decided_.size()) return false;
  const std::size_t k = whole_;
  if (!workers_.whole(k)) {
    cut_ = k;
    return false;
  }
  const Decided& d = decided_[k];
  if (d.file) {
    steps_.queue(step::Open{d.chan, crlf_, d.file, IoStatus::Ok});
    steps_.queue(step::Close{d.chan, d.file, d.after});
  }
  ++whole_;
  return true;
}

// Queues the steps of the blocks already read through, and does those that need no waiting.
void SidePlan::queue_whole() {
  while (!cut_ && whole_ < decided_.size() && workers_.read_through(whole_)) refill();
  steps_.catch_up(false);
}

std::optional<GoOn> SidePlan::run() {
  ChannelCursor cursor = choice_.cursor();
  std::optional<SplitStep> last;  // the step that ends the split at the block after those decided
  bool ended = false;             // the split ends with the last block decided
  std::uint64_t start = 0;        // where block k begins
  while (!cut_ && !ended) {
    const std::size_t k = decided_.size();
    queue_whole();
    if (cut_) break;
    const std::optional<std::uint64_t> end = bounds_.end(k);
    // A block of more than half the file is read by the one reader, with a worker reading ahead
    // of it, rather than by one worker alone; the blocks after it too.
    if (!end || *end - start > side_.size / 2) break;
    // The header is read here, by the block rules, from the block's start; a worker reads the
    // data lines from where it ends. A header that is no block's (or that reaches past the
    // block's end) is read again in the one reader's way.
    RangeStream range(side_.file, start, *end);
    RecordReader reader(range, head_windows_);
    BlockScanner scan(reader);
    scan.start_after(static_cast<int>(k), crlf_);
    const BlockHead h = scan.next_header();
    if (h.kind != BlockHead::Kind::Block) break;
    if (k == 0) crlf_ = scan.first_crlf();
    Decided d;
    d.before = cursor;
    if (choice_.takes(cursor, h.sta_chn)) {
      d.chan = channel_file_name(h.sta_chn, h.volume);
      bool taken = false;
      IoStatus made = IoStatus::Ok;
      // Steps run from here, and the blocks before may be found not whole.
      d.file = fill_.open_beside(d.chan, crlf_, scan.header_lines(), taken, made, workers_.windows());
      if (cut_) {
        if (d.file) fill_.withdraw(d.file);
        break;
      }
      if (taken) {
        last = step::Exists{d.chan};
        break;
      }
      if (!d.file) {
        last = step::Open{d.chan, crlf_, nullptr, made};
        break;
      }
      // The rest of the input is not read once every requested channel has been written.
      ended = !(choice_.all_channels || choice_.advance(cursor));
    }
    d.after = cursor;
    workers_.read(k, start + reader.taken(), *end, d.file ? d.file->job() : nullptr);
    decided_.push_back(std::move(d));
    start = *end;
  }
  // Every block decided is known whole, or the first that is not is found.
  while (refill()) {
  }
  workers_.stop();
  const std::size_t at = cut_ ? *cut_ : decided_.size();
  // The files of the blocks from there on were made ahead; their turn never comes.
  for (std::size_t j = at; j < decided_.size(); ++j)
    if (decided_[j].file) fill_.withdraw(decided_[j].file);
  if (!cut_ && last) {
    steps_.queue(std::move(*last));
    return std::nullopt;
  }
  if (!cut_ && ended) return std::nullopt;
  GoOn on;
  on.offset = at == 0 ? 0 : *bounds_.end(at - 1);
  on.blocks = static_cast<int>(at);
  on.crlf = crlf_;
  on.cursor = at < decided_.size() ? decided_[at].before : cursor;
  return on;
}

}  // namespace

void plan_split_side_by_side(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice,
                             const SideRead& side) {
  GoOn on;
  on.cursor = choice.cursor();
  // Side by side, the files are written at once by several workers: only where the disk has
  // room for all of them, as the one reader writes ahead only where it has.
  if (fill.room_for(2 * side.size + kHeadersAtMost)) {
    // Nothing is decided from the first look: it only says where to read. The blocks whose ends
    // it found are read while it goes on.
    std::optional<BlockBounds> bounds;
    std::unique_ptr<SidePlan> plan;
    try {
      bounds.emplace(side.file, side.size, side.pool, static_cast<std::size_t>(kMaxBlocksPerFile), kBoundsBuffer);
      // A record file of a few blocks is read in the one reader's way.
      if (bounds->end(kLeastBlocks - 1)) plan = std::make_unique<SidePlan>(fill, steps, choice, side, *bounds);
    } catch (const std::bad_alloc&) {
      // No memory for the workers' buffers or windows: the split is read in the one reader's way.
    }
    if (plan) {
      const std::optional<GoOn> went = plan->run();
      plan.reset();
      if (!went) {
        fill.hand_out();
        return;
      }
      on = *went;
    }
  }
  side.serial.restart(on.offset);
  scan.start_after(on.blocks, on.crlf);
  plan_split_from(scan, fill, steps, choice, false, on.cursor);
}

}  // namespace tessaron
