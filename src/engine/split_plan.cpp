#include "engine/split_plan.h"

#include <memory>
#include <string>

#include "engine/block_header.h"

namespace tessaron {

namespace {

// The plan of a split: one serial pass over the blocks as the scanner finds them. It decides
// per block whether the block goes to a channel file and starts that file's fill, and queues
// everything the run is to show and do as steps. It is handed no run: the steps are its only
// way to the screen, the report, the opener or a stop, so they come in block order.
class SplitPlan {
 public:
  SplitPlan(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice, bool trace,
            const ChannelCursor& cursor)
      : scan_(scan), fill_(fill), steps_(steps), choice_(choice), cursor_(cursor), trace_(trace) {}

  // Queues the steps of every block, up to where the split ends.
  void run();

 private:
  // Queues the steps of one block; false when the split ends with it.
  bool block(const BlockHead& h);

  BlockScanner& scan_;
  SplitFill& fill_;
  SplitSteps& steps_;
  const ChannelChoice& choice_;
  // Where the cursor stands when each block's turn comes: ahead of the run's, which the close
  // steps move as they are done.
  ChannelCursor cursor_;
  const bool trace_;
};

void SplitPlan::run() {
  for (;;) {
    const BlockHead h = scan_.next_header();  // steps may run from inside the reader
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
  const bool write = choice_.takes(cursor_, h.sta_chn);
  std::string chan;
  std::shared_ptr<ChannelFile> file;
  if (write) {
    chan = channel_file_name(h.sta_chn, h.volume);
    // A file of that name made earlier in the run, ahead of its turn or not, exists by now.
    bool taken = false;
    IoStatus made = IoStatus::Ok;
    // The fill catches up with the steps before it makes the file: steps run from here, and
    // one of them may end the run.
    file = fill_.open(chan, scan_.first_crlf(), scan_.header_lines(), taken, made);
    if (taken) {
      steps_.queue(step::Exists{chan});
      return false;
    }
    steps_.queue(step::Open{chan, scan_.first_crlf(), file, made});
    if (!file) return false;
  }
  // Between two windows the reader catches up with the steps: they run from inside it.
  const BlockBody body = scan_.read_body(trace_);
  if (!scan_.line41().empty()) steps_.queue(step::Line41{scan_.line41()});
  fill_.finish(file);
  if (body.end != BlockBody::End::EndLine) {
    steps_.queue(step::BlockStop{chan, file, body, h.block});
    return false;
  }
  if (!write) return true;
  // The rest of the input is not read once every requested channel has been written.
  const bool more = choice_.all_channels || choice_.advance(cursor_);
  steps_.queue(step::Close{chan, file, cursor_});
  return more;
}

}  // namespace

void plan_split(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice, bool trace) {
  // The plan's cursor starts where the run's stands.
  plan_split_from(scan, fill, steps, choice, trace, choice.cursor());
}

void plan_split_from(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice, bool trace,
                     const ChannelCursor& cursor) {
  SplitPlan(scan, fill, steps, choice, trace, cursor).run();
  // The files of the last blocks are filled while the steps still to come are done.
  fill.hand_out();
}

}  // namespace tessaron
