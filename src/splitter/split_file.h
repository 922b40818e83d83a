// Splitting one record file into its channel files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/split_state.h"
#include "splitter/dating.h"

namespace tessaron {

struct Run;

// Splits the record file in_name (12 characters) read on in_unit, writing each wanted channel
// block to a file of its own ("chan033.v2") on chan_unit and dating it like the record file; in
// all-channels mode the report gets the file's line. ktest 1 or more adds trace lines. The
// input unit is closed on every way out, a stop of the run included.
// The result is empty when the file was split as asked; otherwise it says in a few words what
// was not done ("st.v2 not read", "channel 5 not found in st.v2"), so that the run can end
// without calling itself complete. With last_file (the run's last record file) the disk's
// directory watches end once its channel files are made. The record file is read at read_as when
// one is given (the path of a name typed in another directory than the run's), and is named
// as in_name in everything the split shows.
// The splitter hands in its state for the run: the split state (worker pool, windows), the
// dating state and the channel choice, whose cursor the split moves on.
std::string split_file(Run& r, std::string_view in_name, std::int32_t in_unit, std::int32_t chan_unit,
                       std::int32_t ktest, SplitState& state, DatingState& dating, ChannelChoice& choice,
                       bool last_file = false, std::string_view read_as = {});

}  // namespace tessaron
