#include "engine/split_steps.h"

namespace tessaron {

namespace {

// The channel file a step waits for, if any.
ChannelFile* awaited(const SplitStep& s) {
  if (const auto* c = std::get_if<step::Close>(&s)) return c->file.get();
  if (const auto* b = std::get_if<step::BlockStop>(&s)) return b->file.get();
  return nullptr;
}

}  // namespace

// An interrupt is looked for before every step and whenever the fill catches up (between two
// windows of the record file): the run ends there, in block order, as a stop does.
void SplitSteps::catch_up(bool all) {
  acts_.between();
  while (!steps_.empty()) {
    ChannelFile* f = awaited(steps_.front());
    if (!all && f && !f->done()) return;
    acts_.between();
    step();
  }
}

void SplitSteps::catch_up_to(int n) {
  while (open_files_ > n) {
    if (steps_.empty()) {
      if (!refill || !refill()) return;
      continue;
    }
    acts_.between();
    step();
  }
}

// Does the first step, waiting for its channel file if need be. The step leaves the queue
// first, so that one which stops the run is not done again; a close counts its file off once
// done.
void SplitSteps::step() {
  SplitStep s = std::move(steps_.front());
  steps_.pop_front();
  acts_.act(s);
  if (std::holds_alternative<step::Close>(s)) --open_files_;
}

}  // namespace tessaron
