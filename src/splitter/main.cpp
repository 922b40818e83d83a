// tessaron: splits a multi-channel strong-motion record file into single-channel files.
#include <optional>

#include "diagnostics/cmd_line.h"
#include "platform/real_platform.h"
#include "run_program.h"
#include "splitter/info_words.h"
#include "splitter/run_driver.h"

int main(int argc, char** argv) {
  tessaron::RealPlatform os(argc, argv);
  std::optional<int> answered;
  bool ended = false;
  const int status = tessaron::run_program(os.platform, [&answered, &ended](tessaron::Run& r) {
    answered = tessaron::answer_info_word(r);
    if (!answered) tessaron::run_tessaron(r);
    ended = true;  // not reached by a stop
  });
  // A word that only answers makes no marker: one found in the directory is an earlier run's and
  // says nothing of this one. Such a word has an exit status of its own, whatever the setting.
  // So it is for "where?", which answers and then stops.
  if (status != 0) return status;
  if (answered) return *answered;
  if (tessaron::asks_where(os.platform.args)) return status;
  return tessaron::marker_exit_status(os.platform, ended);
}
