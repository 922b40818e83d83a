// The run object: everything a run keeps from start to end. main makes one on the real platform
// and hands it to every routine; a test makes a fresh one on fakes, so every test starts from
// program start. Each routine's state is a small struct of its own with its start values.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dos/command_runner.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/file_layer.h"
#include "platform/dos/interpreter.h"
#include "platform/platform.h"

// Only the routines' state, never the routines: a change to one routine's header rebuilds only
// what calls that routine.
#include "calendar/clock_reading_state.h"
#include "calendar/local_time_state.h"
#include "diagnostics/failure_line_state.h"
#include "diagnostics/mesag_state.h"
#include "diagnostics/mesag_to_log_state.h"
#include "diagnostics/nerrmsg_state.h"
#include "files/nextlu_state.h"
#include "files/open_file_state.h"
#include "files/system_call_state.h"
#include "listing/get_filenames_state.h"
#include "listing/len_file_state.h"

namespace tessaron {

class Splitter;  // the channel splitter (splitter/splitter.h)

struct Run {
  explicit Run(Platform& p);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  Platform& os;
  const Settings& settings;  // read from the environment at start
  Console& con;
  Clock& clock;
  DosNames names;
  FileLayer files;
  Interpreter interpreter;
  CommandRunner runner;  // the platform's command runner; a test may put its own in its place

  MesagState mesag;
  NextluState nextlu;
  OpenerState open_file_state;
  OpenerState opnfil_state;
  NerrmsgState nerrmsg;
  LogState log;
  LocalTimeState local_time;
  ClockState clock_reading;
  SysCallState system_call;
  ListingState listing;
  LenFileState len_file;
  FailureState failure;  // what the run has not done, for its line on standard error

  // The channel splitter: its units, channel choice, dating and worker pool.
  Splitter& splitter() { return *splitter_; }

 private:
  std::unique_ptr<Splitter> splitter_;  // last, so that its workers end before anything they might reach
};

}  // namespace tessaron
