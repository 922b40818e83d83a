/*
 * Answers any command line with one console message and status 1.
 */
#include "platform/interpreter.h"

namespace tessaron {

int Interpreter::run(std::string_view) {
  con_.line("Bad command or file name");
  return 1;
}

}  // namespace tessaron
