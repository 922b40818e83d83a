/*
 * Cuts, pads and compares blank-padded texts; sig_len decides where a text ends for trimmed,
 * msg_len and text_eq, while cols and begins_with pad through fixed.
 */
#include "platform/text/text.h"

namespace tessaron {

std::string fixed(std::string_view s, std::size_t n) {
  std::string out(n, ' ');
  out.replace(0, std::min(n, s.size()), s.substr(0, std::min(n, s.size())));
  return out;
}

void assign(std::string& dst, std::string_view s) {
  const std::size_t n = dst.size();
  const std::size_t k = std::min(n, s.size());
  dst.replace(0, k, s.substr(0, k));
  // Blanks overwrite what dst held beyond k: "abcde" assigned "xy" becomes "xy   ".
  dst.replace(k, n - k, n - k, ' ');
}

std::size_t sig_len(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

std::size_t msg_len(std::string_view s) {
  const std::size_t n = sig_len(s);
  return n == 0 ? 1 : n;
}

// The view points into the caller's characters, which must outlive it.
std::string_view trimmed(std::string_view s) { return s.substr(0, sig_len(s)); }

bool has_wild(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::string_view last_part(std::string_view name) {
  const std::size_t sep = name.find_last_of("/\\");
  return sep == std::string_view::npos ? name : name.substr(sep + 1);
}

bool text_eq(std::string_view a, std::string_view b) { return trimmed(a) == trimmed(b); }

std::string cols(std::string_view s, std::size_t from, std::size_t n) {
  // substr throws when its start lies past the end, and from - 1 would wrap at 0, so both give
  // blanks.
  if (from == 0 || from > s.size()) return std::string(n, ' ');
  return fixed(s.substr(from - 1), n);
}

// Through the padding, "ab" also begins with "ab ".
bool begins_with(std::string_view s, std::string_view prefix) { return cols(s, 1, prefix.size()) == prefix; }

std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace tessaron
