// What the channel splitter keeps for the whole run: the run driver's state (the input names,
// the channel choice and its cursor, the two units), the dating of channel files, and the
// splitter's worker pool and read window. The run object holds it without seeing inside, so
// that a change of the splitter recompiles the splitter alone.
#pragma once

#include "splitter/dating.h"
#include "splitter/run_driver.h"
#include "splitter/split_file.h"

namespace tessaron {

struct SplitterState {
  DriverState driver;
  DatingState dating;
  SplitState split;  // last, so that its workers end before anything they might reach
};

}  // namespace tessaron
