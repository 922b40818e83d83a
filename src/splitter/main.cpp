// tessaron: splits a multi-channel strong-motion record file into single-channel files.
#include "platform/system/real_platform.h"
#include "splitter/process_run.h"

int main(int argc, char** argv) {
  tessaron::RealPlatform os(argc, argv);
  const int status = tessaron::run_process(os.platform);
  // A run interrupted has ended as a stop does; the process then ends by the signal itself.
  os.interrupts.end_process_if_noted();
  return status;
}
