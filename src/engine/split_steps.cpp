#include "engine/split_steps.h"

namespace tessaron {

namespace {

// The channel file a step waits for, if any.
ChannelFile* awaited(const SplitStep& s) {
  if (const auto* c = std::get_if<step::Close>(&s)) return c->file.get();
  if (const auto* b = std::get_if<step::BlockStop>(&s)) return b->file.get();
  return nullptr;
}

// Whether a step can be done without waiting: its channel file is complete, or, for an open
// step, made (or known not to be).
bool ready(const SplitStep& s) {
  if (const auto* o = std::get_if<step::Open>(&s)) return !o->file || o->file->made_known();
  ChannelFile* f = awaited(s);
  return !f || f->done();
}

// An open step's file is made by its job: the step waits for that making and is then the step
// the plan would have queued had the file been made at once. A name found taken then is the
// step of a file that exists; another failure, that of a file that could not be made, told by
// its cause.
void settle_open(SplitStep& s) {
  auto* o = std::get_if<step::Open>(&s);
  if (!o || !o->file) return;
  const IoStatus made = o->file->made();
  if (made.ok()) return;
  if (made.is(IoStatus::Exists) || made.is(IoStatus::IsDirectory) || made.is(IoStatus::IsDevice)) {
    s = step::Exists{o->chan};
    return;
  }
  o->file = nullptr;
  o->made = made;
}

}  // namespace

// An interrupt is looked for before every step and whenever the fill catches up (between two
// windows of the record file): the run ends there, in block order, as a stop does.
void SplitSteps::catch_up(bool all) {
  acts_.between();
  while (!steps_.empty()) {
    if (!all && !ready(steps_.front())) return;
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
  settle_open(s);
  acts_.act(s);
  if (std::holds_alternative<step::Close>(s)) --open_files_;
}

}  // namespace tessaron
