// What a split shows and does, in the order of the blocks: screen and report lines, the open,
// close and dating of each channel file, and the stops. The pass over the blocks runs ahead of
// the channel files' writing; it queues each of these as a step, and the steps are done on the
// run's thread strictly in the order queued, a step that waits for a channel file only once the
// file is complete. The pass holds no way to the screen, the report or a stop but this queue,
// so nothing it finds can come out of block order.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "splitter/split_file.h"
#include "engine/block_scanner.h"
#include "engine/split_fill.h"

namespace tessaron {

struct Run;

// The steps, one small type each. They are data rather than closures, so that a step can hold
// nothing of the pass's state but what it names, and the one place that does them (SplitSteps)
// is the only code that reaches the run.
namespace step {
struct ReadFailed {};                      // the record file could not be read
struct FileEnd {                           // the file ended after `blocks` blocks
  bool cut = false;                        // lines with text after the last block
  int lines = 0;                           // how many lines followed it
  int blocks = 0;
};
struct TooManyBlocks {};
struct NotRecord {};
struct BadStation {                        // the station-channel field is no number
  int line = 0;                            // its header line
  std::string text;                        // that header line
};
struct Trace {                             // with the trace on: the block's volume and number
  int volume = 0;
  std::int32_t sta_chn = 0;
  std::string text;                        // the station-channel header line
};
struct Line41 {                            // with the trace on: line 41 of the block
  std::string text;
};
struct Exists {                            // a channel file of the name exists already
  std::string chan;
};
struct Open {                              // the block's channel file is opened on the unit
  std::string chan;
  bool crlf = false;
  std::shared_ptr<ChannelFile> file;       // null when it could not be made
  IoStatus made = IoStatus::Ok;            // then why not
};
struct Close {                             // the file is complete: closed, dated, cursor moved on
  std::string chan;
  std::shared_ptr<ChannelFile> file;
  std::int32_t found = 0, wanted = 0;      // the channel cursor after this block
};
struct BlockStop {                         // the block ended otherwise than with its end line
  std::string chan;                        // its channel file, empty when none is written
  std::shared_ptr<ChannelFile> file;
  BlockBody body;
  int block = 0;
};
}  // namespace step

using SplitStep = std::variant<step::ReadFailed, step::FileEnd, step::TooManyBlocks, step::NotRecord,
                               step::BadStation, step::Trace, step::Line41, step::Exists, step::Open, step::Close,
                               step::BlockStop>;

// What a step needs of the record file being split.
struct SplitSubject {
  std::string name;        // as shown, at least 12 characters
  std::int32_t chan_unit = 0;
  std::string date, time;  // the record file's date and time, as channel files are dated
  int fold = 0;            // 1: written in the later of two instants of its local time
  // Its year in full, which the two-digit date cannot tell; none when its date was not read.
  std::optional<std::int32_t> year;
};

class SplitSteps : public FillPace {
 public:
  SplitSteps(Run& r, SplitSubject subject, ChannelChoice& choice)
      : r_(r), s_(std::move(subject)), choice_(choice) {}

  // Queues a step, to be done after every one queued before it.
  void queue(SplitStep s) { steps_.push_back(std::move(s)); }
  // Does the steps in order: those that can be done without waiting, or (all) every one.
  void catch_up(bool all);
  void catch_up_ready() override { catch_up(false); }
  // Does steps until at most n channel files are open ahead of their close.
  void catch_up_to(int n) override;
  // A channel file was made; its close step will count it off.
  void opened() override { ++open_files_; }
  int open_files() const override { return open_files_; }
  // What of the file was not split as asked; empty when all was.
  const std::string& shortfall() const { return shortfall_; }

 private:
  void step();
  void act(const step::ReadFailed&);
  void act(const step::FileEnd&);
  void act(const step::TooManyBlocks&);
  void act(const step::NotRecord&);
  void act(const step::BadStation&);
  void act(const step::Trace&);
  void act(const step::Line41&);
  void act(const step::Exists&);
  void act(const step::Open&);
  void act(const step::Close&);
  void act(const step::BlockStop&);

  Run& r_;
  const SplitSubject s_;
  ChannelChoice& choice_;
  std::deque<SplitStep> steps_;
  int open_files_ = 0;
  std::string shortfall_;
};

}  // namespace tessaron
