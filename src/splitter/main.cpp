// tessaron: splits a multi-channel strong-motion record file into single-channel files.
#include "platform/real_platform.h"
#include "splitter/process_run.h"

int main(int argc, char** argv) {
  tessaron::RealPlatform os(argc, argv);
  return tessaron::run_process(os.platform);
}
