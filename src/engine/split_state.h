// What the split engine is handed for a whole run: the channel choice with its cursor, and the
// split state (the worker pool and the windows' size); and the constants of the windows a record
// file is read in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/block_header.h"

namespace tessaron {

class WorkerPool;

// The size of a window as a split starts with it. A window is large enough that reading it costs
// one call and its lines go to a channel file in a few writes. A long channel is written by one
// worker at a time, so its writes are as large as the windows: 256 KiB took 5-15 % less time
// than 128 KiB there.
inline constexpr std::size_t kWindowSize = std::size_t{256} << 10;
// What a split holds of the record file at most with workers: 12 windows. Twelve of them keep two
// or three channel files of a megabyte in flight beside the one being read, which is what the
// workers need to keep up with the reader, while the whole split stays within a few megabytes.
inline constexpr std::size_t kWindows = 12;
// With one thread, fewer and larger windows. The lines of a window are written before the next
// one is read, so the reader holds two windows at most (the one it reads from and the next,
// which takes over the start of a line that the first holds only part of), and a third is to
// spare. A window of a megabyte (four of the usual size) makes writes of up to that size, which
// the file system takes at a lower cost per byte than writes of a quarter of it, while the two
// windows in use keep the split's peak within a few megabytes.
inline constexpr std::size_t kOneThreadWindows = 3;
inline constexpr std::size_t kOneThreadWindowScale = 4;
// The least a window holds, whatever size is asked for: a few lines.
inline constexpr std::size_t kLeastWindow = 4 * (kRecordLineLen + 2);
// The size from which a record file's blocks are read side by side, each by a worker, rather
// than by one reader: where the one reader is what the split waits for.
inline constexpr std::uint64_t kSideBySideFrom = std::uint64_t{64} << 20;

// What the splitter keeps for the whole run: the worker pool that fills channel files, made at
// the first split, and the size of the windows a record file is read in (a test may make them
// small, so that lines cross their edges; they never hold less than a few lines). Whoever makes
// the run may hand it a pool beforehand, of as many workers as the settings ask for, to keep
// across runs (a fuzzing process makes thousands of short ones): no split leaves work in it.
struct SplitState {
  std::shared_ptr<WorkerPool> pool;
  std::size_t window = kWindowSize;
  // Whether, with a worker to spare, the record file is read ahead on one (off only to measure
  // what the reading ahead gains).
  bool read_ahead = true;
  // A record file of at least this many bytes, with workers to spare, has its blocks read side
  // by side (a test makes it small, to read small files that way).
  std::uint64_t side_by_side_from = kSideBySideFrom;
};

inline constexpr int kMaxRequested = 20;  // channels a run can ask for by name

// Where the channel cursor stands: the requested channels written so far and the one looked for
// next. The plan of a split moves a cursor of its own ahead through the blocks; the run's, in
// the choice, moves only as the close steps are done, so that it tells what the run has written.
struct ChannelCursor {
  std::int32_t found = 0;
  std::int32_t wanted = 0;
};

// The run's choice of channels, kept by the splitter for the whole run and handed to every
// split, so that the found count and the wanted channel carry from one record file to the next.
struct ChannelChoice {
  bool all_channels = false;  // every channel of every file is split
  // Otherwise only the requested channels, in the order the file holds them.
  bool selective() const { return !all_channels; }
  std::array<std::int32_t, kMaxRequested> requested{};
  std::int32_t n_requested = 0;
  std::int32_t found = 0;   // requested channels written so far
  std::int32_t wanted = 0;  // the requested channel looked for next

  // The run's cursor, and the move of it to where a plan's stood.
  ChannelCursor cursor() const { return {found, wanted}; }
  void move_to(const ChannelCursor& at) {
    found = at.found;
    wanted = at.wanted;
  }
  // Whether a block of this station-channel number goes to a channel file, the cursor at `at`.
  bool takes(const ChannelCursor& at, std::int32_t sta_chn) const { return all_channels || sta_chn == at.wanted; }
  // The cursor's one advance, once a requested channel is written: the next requested channel
  // is looked for. False when every requested channel has been written.
  bool advance(ChannelCursor& at) const {
    ++at.found;
    if (at.found >= std::min<std::int32_t>(n_requested, kMaxRequested)) return false;
    at.wanted = requested[at.found];
    return true;
  }
};

}  // namespace tessaron
