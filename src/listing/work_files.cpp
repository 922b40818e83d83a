#include "listing/work_files.h"

#include "platform/dos_names.h"
#include "platform/text.h"

namespace tessaron {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// "dir_fil$.NN" and "dir_len$.NN": the stem, then the two digits of the list unit.
bool is_list_file(std::string_view n) {
  return n.size() == 11 && (same_name(n.substr(0, 9), "dir_fil$.") || same_name(n.substr(0, 9), "dir_len$.")) &&
         digit(n[9]) && digit(n[10]);
}

}  // namespace

bool is_work_file(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "SplitWas.bad", "Tessaron.log", "_error.msg",  "mesg2log.err", "sysCalls.log", "sysCall.bat",
      "BatIsRdy",     "sysCallr.Bsy", "txt_from.fd", "time_err",
  };
  const std::string_view n = trimmed(name);
  for (std::string_view w : kNames)
    if (same_name(w, n)) return true;
  return is_list_file(n);
}

}  // namespace tessaron
