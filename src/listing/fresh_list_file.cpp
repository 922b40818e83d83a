#include "listing/fresh_list_file.h"

#include <string>

#include "files/console_questions.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

bool clear_list_file(Run& r, std::string_view name, CommandRunner& runner) {
  if (!output_exists(r, name)) return true;
  runner("del " + std::string(trimmed(name)));
  return !output_exists(r, name);
}

}  // namespace tessaron
