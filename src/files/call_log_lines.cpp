#include "files/call_log_lines.h"

#include <memory>

namespace tessaron {

namespace {

constexpr std::size_t kLongestLine = 1 << 16;  // a longer line is taken for no call-log line

bool digit(char c) { return c >= '0' && c <= '9'; }

// Whether s begins with the shape, each "9" standing for a digit and every other character for
// itself; the shape is taken off the front of s when it does.
bool take(std::string_view& s, std::string_view shape) {
  if (s.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == '9' ? !digit(s[i]) : s[i] != shape[i]) return false;
  s.remove_prefix(shape.size());
  return true;
}

}  // namespace

bool is_call_log_line(std::string_view line) {
  std::string_view s = line;
  const bool normal = take(s, "At 99:99:99 99/99/99, ");
  if (!normal && !take(s, "99:99:99 99/99, ")) return false;
  if (!take(s, "dos:[") && !take(s, "dos+:[")) return false;
  return !s.empty() && s.back() == ']';
}

bool holds_only_call_log_lines(Disk& disk, const std::string& path, FileId& seen) {
  seen = disk.file_id(path);
  if (!seen.regular || seen.linked()) return false;
  Outcome err;
  const std::unique_ptr<ReadStream> in = disk.open_read(path, err);
  if (!in) return false;
  // The lines are taken from the stream as the file layer would take them: LF or CRLF ends a
  // line, and a last line without a line end is a line too.
  char buf[1 << 14];
  std::string line;  // its first kLongestLine + 1 characters: a longer line is no call-log line
  bool cut = false;
  std::uint64_t bytes = 0;
  bool own = true;
  const auto check = [&] {
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    own = own && !cut && line.size() <= kLongestLine && is_call_log_line(line);
    line.clear();
  };
  for (;;) {
    std::size_t got = 0;
    if (!in->read(buf, sizeof buf, got).ok()) return false;
    if (got == 0) break;
    bytes += got;
    for (std::size_t k = 0; k < got && own; ++k) {
      if (buf[k] == '\n') {
        check();
      } else if (line.size() <= kLongestLine) {
        line += buf[k];
      } else {
        cut = true;
      }
    }
    if (!own) return false;
  }
  if (!line.empty()) check();
  return own && bytes == seen.size;
}

}  // namespace tessaron
