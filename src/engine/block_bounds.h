// The cheap first look at a large record file read side by side: where its lines that begin
// with "/&" end, found on several workers at once, each reading a stretch of the file into a
// buffer of its own. The bounds are only candidates for the blocks' ends: nothing written or
// decided comes from them, and each block read in its turn tells whether its end is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/disk.h"
#include "platform/system/worker_pool.h"

namespace tessaron {

// Where each line that begins with "/&" ends in the first size bytes of file (a positional
// stream): the offset just past its LF, or past the last byte read for a last line without one.
// In order, the first `most` of them at most; where a part of the file could not be read, those
// before it (the reading of the blocks meets the failure there).
// The stretches are read on the pool's workers (on this thread where it has none), with a
// buffer of buffer_size each.
std::vector<std::uint64_t> find_block_bounds(ReadStream& file, std::uint64_t size, WorkerPool& pool,
                                             std::size_t most, std::size_t buffer_size);

}  // namespace tessaron
