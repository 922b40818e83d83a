// What a split run has not done, noted as it goes, for the one line a run that did not do all it
// was asked writes on standard error at its end (failure_line.h).
#pragma once

#include <string>
#include <vector>

namespace tessaron {

struct FailureState {
  bool split_run = false;                // the run splits (a word that only answers writes no such line)
  bool stopped = false;                  // it ended by a stop
  std::string cause;                     // the words of what ended it: the first a stop gave
  std::string record_file;               // the record file being split, whole; empty between files
  std::string writing;                   // the channel file being written, between its open and its close
  std::vector<std::string> not_in_full;  // what was not done of each record file not split in full
  int not_reached = 0;                   // record files named that the run has not begun
  int signal = 0;                        // the signal that interrupted the run; 0 for none
};

}  // namespace tessaron
