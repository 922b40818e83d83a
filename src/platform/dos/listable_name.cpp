#include "platform/dos/listable_name.h"

#include <algorithm>

namespace tessaron {

namespace {
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }
bool ends_in_blank(std::string_view name) { return !name.empty() && name.back() == ' '; }
}  // namespace

bool listable_name(std::string_view name) {
  return std::none_of(name.begin(), name.end(), control) && !ends_in_blank(name);
}

std::string shown_name(std::string_view name) {
  std::string out(name);
  std::replace_if(out.begin(), out.end(), control, '?');
  return out;
}

std::string unlisted_line(std::string_view name) { return "/" + shown_name(name) + "/"; }

bool is_unlisted_line(std::string_view line) { return !line.empty() && line.front() == '/'; }

std::string unlisted_name(std::string_view line) {
  std::string_view n = line.substr(std::min<std::size_t>(1, line.size()));
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);  // the padding of a line read back
  if (!n.empty() && n.back() == '/') n.remove_suffix(1);
  return std::string(n);
}

std::string passed_over_text(std::string_view name) {
  // A shown name holds "?" where the control characters stood, so that the blank at the end is
  // the one thing that tells the two reasons apart.
  if (ends_in_blank(name)) return "*Passed over, a blank at the end of the name: \"" + shown_name(name) + "\"";
  return "*Passed over, a control character in the name: " + shown_name(name);
}

}  // namespace tessaron
