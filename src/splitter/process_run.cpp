#include "splitter/process_run.h"

#include <optional>

#include "diagnostics/cmd_line.h"
#include "diagnostics/failure_line.h"
#include "run_program.h"
#include "splitter/info_words.h"
#include "splitter/run_driver.h"

namespace tessaron {

int run_process(Platform& p) {
  std::optional<int> answered;
  bool ended = false;
  FailureState failure;
  const int status = run_program(
      p,
      [&answered, &ended](Run& r) {
        answered = answer_info_word(r);
        if (!answered) run_tessaron(r);
        ended = true;  // not reached by a stop
      },
      &failure);
  // A split that did not do all it was asked says so in one line on standard error, after the
  // screen, so that a script that sends the screen elsewhere still sees why.
  if (const std::string line = failure_line(failure); !line.empty()) p.console.error_line(line);
  // A word that only answers makes no marker: one found in the directory is an earlier run's and
  // says nothing of this one. Such a word has an exit status of its own, whatever the setting.
  // So it is for "where?", which answers and then stops.
  if (answered) return *answered;
  if (asks_where(p.args)) return status;
  return marker_exit_status(p, ended);
}

}  // namespace tessaron
