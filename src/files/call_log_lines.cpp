#include "files/call_log_lines.h"

#include "files/nextlu.h"
#include "platform/file_layer.h"
#include "run.h"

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

bool holds_only_call_log_lines(Run& r, std::string_view name) {
  const std::int32_t lu = nextlu(r);
  if (lu == -1 || r.files.open(lu, name, OpenStatus::Old, Position::Start, Access::Read) != IoStatus::Ok) return false;
  bool own = true;
  for (;;) {
    std::string_view line;
    const IoStatus st = r.files.read_view(lu, kLongestLine + 1, line);
    if (io_at_end(st)) break;
    if (io_failed(st) || line.size() > kLongestLine || !is_call_log_line(line)) {
      own = false;
      break;
    }
  }
  r.files.close(lu);
  return own;
}

}  // namespace tessaron
