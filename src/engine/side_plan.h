// The plan of a split whose blocks are read side by side: a large record file, with workers to
// spare. A cheap first look finds where its blocks may end; the workers read the blocks, each
// through the block rules, and the plan on the run's thread decides each block in block order,
// as the one reader's plan does, queueing a block's steps only once it and every block before
// it are known whole. Where one is not (its end is not where the first look found it, the file
// is shorter or cannot be read, a header that is no block's), the split goes on from that
// block's start in the one reader's way, so that it shows and writes what that way gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/block_scanner.h"
#include "engine/range_stream.h"
#include "engine/split_fill.h"
#include "engine/split_state.h"
#include "engine/split_steps.h"
#include "platform/disk.h"
#include "platform/system/worker_pool.h"

namespace tessaron {

// What a split read side by side is handed beside the plan's parts.
struct SideRead {
  ReadStream& file;     // the record file, to be read at any place
  std::uint64_t size;   // its size as the split began
  RangeStream& serial;  // the fill's reader reads through it: from where the reading side by side ends
  WorkerPool& pool;
  std::size_t window;  // the windows' size
};

// Plans the split as plan_split does (with no trace), reading the blocks side by side as far
// as they are found whole; from there on with the scanner, which reads through side.serial.
// Steps run from inside this call, and one of them may end the run.
void plan_split_side_by_side(BlockScanner& scan, SplitFill& fill, SplitSteps& steps, const ChannelChoice& choice,
                             const SideRead& side);

}  // namespace tessaron
