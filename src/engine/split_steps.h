// What a split shows and does, in the order of the blocks: screen and report lines, the open,
// close and dating of each channel file, and the stops. The pass over the blocks runs ahead of
// the channel files' writing; it queues each of these as a step, and the steps are done on the
// run's thread strictly in the order queued, a step that waits for a channel file only once the
// file is complete. The pass holds no way to the screen, the report or a stop but this queue,
// so nothing it finds can come out of block order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/block_scanner.h"
#include "engine/split_fill.h"
#include "engine/split_state.h"

namespace tessaron {

// The steps, one small type each. They are data rather than closures, so that a step can hold
// nothing of the pass's state but what it names, and the one place that does them (the acts
// the queue is handed, splitter/run_steps.h) is the only code that reaches the run.
namespace step {
struct ReadFailed {};  // the record file could not be read
struct FileEnd {       // the file ended after `blocks` blocks
  bool cut = false;    // lines with text after the last block
  int lines = 0;       // how many lines followed it
  int blocks = 0;
};
struct TooManyBlocks {};
struct NotRecord {};
struct BadStation {  // the station-channel field is no number
  int line = 0;      // its header line
  std::string text;  // that header line
};
struct Trace {  // with the trace on: the block's volume and number
  int volume = 0;
  std::int32_t sta_chn = 0;
  std::string text;  // the station-channel header line
};
struct Line41 {  // with the trace on: line 41 of the block
  std::string text;
};
struct Exists {  // a channel file of the name exists already
  std::string chan;
};
struct Open {  // the block's channel file is opened on the unit
  std::string chan;
  bool crlf = false;
  std::shared_ptr<ChannelFile> file;  // null when it could not be made
  IoStatus made = IoStatus::Ok;       // then why not
};
struct Close {  // the file is complete: closed, dated, cursor moved on
  std::string chan;
  std::shared_ptr<ChannelFile> file;
  ChannelCursor after;  // the channel cursor after this block
};
struct BlockStop {   // the block ended otherwise than with its end line
  std::string chan;  // its channel file, empty when none is written
  std::shared_ptr<ChannelFile> file;
  BlockBody body;
  int block = 0;
};
}  // namespace step

using SplitStep = std::variant<step::ReadFailed, step::FileEnd, step::TooManyBlocks, step::NotRecord, step::BadStation,
                               step::Trace, step::Line41, step::Exists, step::Open, step::Close, step::BlockStop>;

// What is done of each step, on the run's thread (splitter/run_steps.h): the one side of the
// steps that reaches the run. Both calls may end the run (a stop thrown through the caller).
class StepActs {
 public:
  virtual ~StepActs() = default;
  // Before every step and at every catching up: ends the run where an interrupt was noted.
  virtual void between() = 0;
  // Does one step.
  virtual void act(const SplitStep& s) = 0;
};

// The queue of a split's steps, done strictly in the order queued; a step that waits for a
// channel file only once the file is complete. It is the fill's pace.
class SplitSteps : public FillPace {
 public:
  explicit SplitSteps(StepActs& acts) : acts_(acts) {}

  // Queues a step, to be done after every one queued before it.
  void queue(SplitStep s) { steps_.push_back(std::move(s)); }
  // Does the steps in order: those that can be done without waiting, or (all) every one. May
  // end the run.
  void catch_up(bool all);
  void catch_up_ready() override { catch_up(false); }
  // Does steps until at most n channel files are open ahead of their close. May end the run.
  void catch_up_to(int n) override;
  // A channel file was made; its close step will count it off.
  void opened() override { ++open_files_; }
  void withdrawn() override { --open_files_; }
  int open_files() const override { return open_files_; }
  // Where more channel files are open than a catching up asks for and no step is left queued:
  // queues the next steps that can come (those of blocks read elsewhere, once known whole),
  // waiting for them if need be; false when none can come now. None: the queue is all there is.
  std::function<bool()> refill;

 private:
  void step();

  StepActs& acts_;
  std::deque<SplitStep> steps_;
  int open_files_ = 0;
};

}  // namespace tessaron
