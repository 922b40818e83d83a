// Splitting one record file into its channel files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/worker_pool.h"

namespace tessaron {

struct Run;

// What the splitter keeps for the whole run: the worker pool that fills channel files, made at
// the first split, and the size of the windows a record file is read in (a test may make them
// small, so that lines cross their edges; they never hold less than a few lines). Whoever makes
// the run may hand it a pool beforehand, of as many workers as the settings ask for, to keep
// across runs (a fuzzing process makes thousands of short ones): no split leaves work in it.
struct SplitState {
  std::shared_ptr<WorkerPool> pool;
  std::size_t window = std::size_t{256} << 10;
  // Whether, with a worker to spare, the record file is read ahead on one (off only to measure
  // what the reading ahead gains).
  bool read_ahead = true;
};

inline constexpr int kMaxRequested = 20;  // channels a run can ask for by name

// The run's choice of channels, kept by the run driver for the whole run and handed to every
// split, so that the found count and the wanted channel carry from one record file to the next.
struct ChannelChoice {
  bool all_channels = false;  // every channel of every file is split
  // Otherwise only the requested channels, in the order the file holds them.
  bool selective() const { return !all_channels; }
  std::array<std::int32_t, kMaxRequested> requested{};
  std::int32_t n_requested = 0;
  std::int32_t found = 0;   // requested channels written so far
  std::int32_t wanted = 0;  // the requested channel looked for next

  // Whether a block of this station-channel number goes to a channel file.
  bool takes(std::int32_t sta_chn) const { return all_channels || sta_chn == wanted; }
  // The cursor's one advance, once a requested channel is written: the next requested channel
  // is looked for. False when every requested channel has been written.
  bool advance() {
    ++found;
    if (found >= std::min<std::int32_t>(n_requested, kMaxRequested)) return false;
    wanted = requested[found];
    return true;
  }
};

// Splits the record file in_name (12 characters) read on in_unit, writing each wanted channel
// block to a file of its own ("chan033.v2") on chan_unit and dating it like the record file; in
// all-channels mode the report gets the file's line. ktest 1 or more adds trace lines. The
// input unit is closed on every way out, a stop of the run included.
// The result is empty when the file was split as asked; otherwise it says in a few words what
// was not done ("st.v2 not read", "channel 5 not found in st.v2"), so that the run can end
// without calling itself complete. With last_file (the run's last record file) the disk's
// directory watches end once its channel files are made.
std::string split_file(Run& r, std::string_view in_name, std::int32_t in_unit, std::int32_t chan_unit, std::int32_t ktest,
                       ChannelChoice& choice, bool last_file = false);

}  // namespace tessaron
