#include "diagnostics/cmd_line.h"

#include "diagnostics/mesag.h"
#include "platform/console.h"
#include "platform/stop.h"
#include "platform/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kWordLen = 35;   // an argument word is taken up to 35 characters
constexpr std::size_t kPathLen = 150;  // the executable path buffer

// The program name: the part of the path after its last directory separator, up to its last
// "." when that lies after the separator. On this platform "/" separates directories as "\"
// does, so /usr/local/bin/tessaron is named tessaron.
std::string program_name(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/");
  const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  std::size_t end = path.size();
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot >= start) end = dot;
  return std::string(path.substr(start, end - start));
}

}  // namespace

bool asks_where(const std::vector<std::string>& args) {
  return args.size() >= 2 && trimmed(fixed(args[1], kWordLen)) == "where?";
}

void answer_where(Run& r) {
  const std::vector<std::string>& args = r.os.args;
  if (!asks_where(args)) return;
  const std::string path = fixed(args[0], kPathLen);
  r.con.line("");
  screen_line(r.con, "Executable location:  " + (r.os.exe_path.empty() ? std::string(trimmed(path)) : r.os.exe_path));
  throw Stop();
}

double cmd_line(Run& r, std::int32_t& nargs, std::string& line) {
  const std::vector<std::string>& args = r.os.args;
  nargs = static_cast<std::int32_t>(args.empty() ? 0 : args.size() - 1);
  line.assign(line.size(), ' ');

  const std::string path = args.empty() ? std::string() : fixed(args[0], kPathLen);
  if (sig_len(path) == 0) mesag(r, "Err in getarg0 in cmd_line", kToBoth);
  const std::string name = program_name(trimmed(path));
  line.replace(0, std::min(name.size(), line.size()), name.substr(0, std::min(name.size(), line.size())));
  std::size_t next = name.size() + 1;  // 0-based position of the next word: one blank after the name

  for (std::int32_t k = 1; k <= nargs; ++k) {
    const std::string word_buf = fixed(args[static_cast<std::size_t>(k)], kWordLen);
    const std::size_t n = sig_len(word_buf);
    if (n == 0) mesag(r, "Err in getarg in cmd_line", kToBoth);
    const std::string_view word = std::string_view(word_buf).substr(0, n);
    if (k == 1 && word == "where?") answer_where(r);
    if (next + n > line.size()) {
      mesag(r, "*Array too short in cmd_line; incomplete recovery*", kToBoth);
      if (next < line.size()) line.replace(next, line.size() - next, word.substr(0, line.size() - next));
      return 1.1;
    }
    line.replace(next, n, word);
    next += n + 1;
  }
  return 0.1;
}

}  // namespace tessaron
