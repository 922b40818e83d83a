#include "listing/work_files.h"

#include "platform/dos/dos_names.h"
#include "platform/dos/interpreter.h"
#include "platform/text/text.h"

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
      "SplitWas.bad", "Tessaron.log", "_error.msg",   "mesg2log.err", "sysCalls.log",
      "sysCall.bat",  "BatIsRdy",     "sysCallr.Bsy", "txt_from.fd",  "time_err",
  };
  const std::string_view n = trimmed(name);
  for (std::string_view w : kNames)
    if (same_name(w, n)) return true;
  return is_list_file(n);
}

std::string link_reason(const FileId& id) {
  if (id.symlink) return "it is a link";
  if (id.regular && id.links > 1) return "it is a hard link";
  return {};
}

std::optional<LinkedWorkFile> linked_work_file(const DosNames& names, bool listing) {
  struct Work {
    const char* what;
    const char* name;   // a list file's stem and "??" for its unit
    bool listing_only;  // written only by a run that lists a pattern (its commands, their log)
  };
  static constexpr Work kWork[] = {
      {"call log", "sysCalls.log", true},         {"list file", "dir_fil$.??", true},
      {"log file", "mesg2log.err", true},         {"listing file", "dir_len$.??", true},
      {"FD.exe test file", "txt_from.fd", false},
  };
  Disk& disk = names.disk();
  for (const Work& w : kWork) {
    if (w.listing_only && !listing) continue;
    const std::string_view name = w.name;
    // A fixed name is the one file the lookup finds, as the run's own opens find it.
    std::vector<std::string> paths;
    if (name.find('?') == std::string_view::npos) {
      paths.push_back(names.find_to_write(name).path);
    } else {
      paths = matching_files(names, name);
    }
    for (const std::string& p : paths) {
      const std::string why = link_reason(disk.file_id(p));
      if (!why.empty()) return LinkedWorkFile{w.what, p, why};
    }
  }
  return std::nullopt;
}

}  // namespace tessaron
