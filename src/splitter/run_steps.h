// The run's side of a split's steps: what each step shows and does, on the run's thread, in the
// order the queue (engine/split_steps.h) hands them over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/split_state.h"
#include "engine/split_steps.h"
#include "splitter/dating.h"

namespace tessaron {

struct Run;

// What a step needs of the record file being split.
struct SplitSubject {
  std::string name;  // as shown, at least 12 characters
  std::int32_t chan_unit = 0;
  std::string date, time;  // the record file's date and time, as channel files are dated
  int fold = 0;            // 1: written in the later of two instants of its local time
  // Its year in full, which the two-digit date cannot tell; none when its date was not read.
  std::optional<std::int32_t> year;
};

class RunSteps : public StepActs {
 public:
  // The splitter's choice (whose cursor the close steps move) and dating are handed in.
  RunSteps(Run& r, SplitSubject subject, ChannelChoice& choice, DatingState& dating)
      : r_(r), s_(std::move(subject)), choice_(choice), dating_(dating) {}

  void between() override;
  void act(const SplitStep& s) override;
  // What of the file was not split as asked; empty when all was.
  const std::string& shortfall() const { return shortfall_; }

 private:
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
  DatingState& dating_;
  std::string shortfall_;
};

}  // namespace tessaron
