// Texts as lines, and questions about a list of lines (a screen, a report, a file).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron::testing {

using Lines = std::vector<std::string>;

// The lines of a text, each without its line end; a last line without a line end is a line too.
inline Lines lines_of(std::string_view text) {
  Lines out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    out.emplace_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// The lines joined, each followed by eol.
inline std::string joined(const Lines& lines, std::string_view eol = "\n") {
  std::string s;
  for (const std::string& l : lines) (s += l) += eol;
  return s;
}

// Whether one of the lines is exactly line.
inline bool has_line(const Lines& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether one of the lines begins with start.
inline bool has_line_starting(const Lines& lines, std::string_view start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

// Whether one of the lines holds text somewhere.
inline bool has_text(const Lines& lines, std::string_view text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The last n lines (all of them when there are fewer).
inline Lines tail_of(const Lines& lines, std::size_t n) {
  return Lines(lines.end() - static_cast<long>(std::min(n, lines.size())), lines.end());
}

}  // namespace tessaron::testing
