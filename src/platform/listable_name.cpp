/*
 * Spots names holding control characters and makes printable lines of them, with '?' for each such
 * byte.
 */
#include "platform/listable_name.h"

#include <algorithm>

namespace tessaron {

namespace {
// The cast keeps bytes from 0x80 up, negative in a signed char, from counting as control
// characters.
bool control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }
}  // namespace

bool listable_name(std::string_view name) { return std::none_of(name.begin(), name.end(), control); }

std::string shown_name(std::string_view name) {
  std::string out(name);
  std::replace_if(out.begin(), out.end(), control, '?');
  return out;
}

std::string unlisted_line(std::string_view name) { return "/" + shown_name(name); }

// A file name cannot hold '/', so the mark is unambiguous.
bool is_unlisted_line(std::string_view line) { return !line.empty() && line.front() == '/'; }

std::string passed_over_text(std::string_view name) {
  return "*Passed over, a control character in the name: " + shown_name(name);
}

}  // namespace tessaron
