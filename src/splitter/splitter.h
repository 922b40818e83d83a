// The channel splitter of a run: it owns the input and channel units, the channel choice and its
// cursor, the dating of channel files and the worker pool, and splits each record file the driver
// hands it. The run object holds it without seeing inside, so that a change of the splitter
// recompiles the splitter alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "splitter/dating.h"
#include "splitter/split_file.h"

namespace tessaron {

struct Run;

class Splitter {
 public:
  // Takes the run's choice of channels and the two units the splits read and write on, and sets
  // the cursor on the first requested channel. The units are taken here, once per run, so that
  // their numbers (which show in the names of later work files) follow the report's.
  void begin(Run& r, const ChannelChoice& choice);

  // Splits one record file (see split_file); ktest is the run's trace level. The channel choice
  // carries from one record file to the next. The result says what was not split as asked.
  // last_file: the run's last record file, after which the run makes no channel files. read_as:
  // where the record file is read, when not at in_name.
  std::string split(Run& r, std::string_view in_name, std::int32_t ktest, bool last_file = false,
                    std::string_view read_as = {});

  // True when the dating tool was tested in this run and did not answer, so that the channel
  // files keep the date of their writing.
  bool dating_unavailable() const { return !dating_.pending && !dating_.dating; }

  DatingState& dating() { return dating_; }
  SplitState& split_state() { return split_; }

 private:
  std::int32_t in_lu_ = -1, chan_lu_ = -1;
  ChannelChoice choice_;
  DatingState dating_;
  SplitState split_;  // last, so that its workers end before anything they might reach
};

}  // namespace tessaron
