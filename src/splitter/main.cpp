// tessaron: splits a multi-channel strong-motion record file into single-channel files.
#include "platform/real_platform.h"
#include "run_program.h"
#include "splitter/info_words.h"
#include "splitter/run_driver.h"

int main(int argc, char** argv) {
  tessaron::RealPlatform os(argc, argv);
  const int status = tessaron::run_program(os.platform, [](tessaron::Run& r) {
    if (!tessaron::answer_info_word(r)) tessaron::run_tessaron(r);
  });
  return status != 0 ? status : tessaron::marker_exit_status(os.platform);
}
