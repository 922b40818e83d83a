// The plan of a split: one serial pass over the blocks of a record file on the run's thread.
#pragma once

#include "engine/block_scanner.h"
#include "engine/split_fill.h"
#include "engine/split_state.h"
#include "engine/split_steps.h"

namespace tessaron {

// Scans the blocks, decides per block by the channel choice whether it goes to a channel file,
// starts that file's fill, and queues a step for everything the run is to show or do, up to
// where the split ends (trace: the trace steps too). It is handed no run: the steps are its
// only way to the screen, the report, the opener or a stop, so that they come in block order.
// The fill and the reader catch up with the steps as they go, so steps run from inside this
// call, and one of them may end the run.
void plan_split(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice, bool trace);
// The same, for the blocks from where the scanner stands on, the plan's channel cursor at
// `cursor` there (where the blocks before were planned otherwise).
void plan_split_from(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice, bool trace,
                     const ChannelCursor& cursor);

}  // namespace tessaron
