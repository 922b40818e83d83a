/*
 * Takes the leading directory words off a command line and works out directory names from the text
 * they give. The parsed text stays as typed; the other functions expand it for one record file or
 * reduce it to a comparable form. All of it is string work that never touches the disk.
 */
#include "splitter/into_words.h"

#include <algorithm>

#include "platform/text/text.h"

namespace tessaron {

bool is_into_word(std::string_view w) { return w == "--into" || w == "-d" || w.starts_with("--into="); }

IntoWords read_into_words(const std::vector<std::string>& args) {
  IntoWords out;
  if (args.empty()) return out;
  out.rest.push_back(args[0]);
  std::size_t k = 1;
  // Stops at the first other word, so a later "-d" stays in rest.
  while (k < args.size() && is_into_word(args[k])) {
    const std::string& w = args[k];
    if (out.given) out.error = "tessaron: " + w + " is given twice; one directory is taken";
    out.given = true;
    if (w.starts_with("--into=")) {
      out.dir = w.substr(7);
      ++k;
    } else if (k + 1 < args.size()) {
      // The next word is taken whatever it is: "--into -d x" gives the directory "-d".
      out.dir = args[k + 1];
      k += 2;
    } else {
      out.dir.clear();
      ++k;
    }
    if (out.dir.empty() && out.error.empty()) out.error = "tessaron: " + w + " needs a directory";
  }
  out.rest.insert(out.rest.end(), args.begin() + static_cast<std::ptrdiff_t>(k), args.end());
  return out;
}

bool has_replacement(std::string_view dir) {
  return dir.find("{}") != std::string_view::npos || dir.find("{.}") != std::string_view::npos;
}

std::string dir_for(std::string_view dir, std::string_view record_name) {
  const std::string_view name = trimmed(record_name);
  const std::string_view base = last_part(name);
  const std::size_t dot = base.rfind('.');
  // "a.b.V2" gives "a.b"; ".V2" stays whole.
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot);
  std::string out;
  // One pass over dir, so braces inside an inserted name are not replaced again.
  for (std::size_t k = 0; k < dir.size();) {
    if (dir.substr(k, 2) == "{}") {
      out += base;
      k += 2;
    } else if (dir.substr(k, 3) == "{.}") {
      out += stem;
      k += 3;
    } else {
      out += dir[k++];
    }
  }
  return out;
}

std::string dir_key(std::string_view dir) {
  std::string out;
  for (const char c : dir)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string fixed_part(std::string_view dir) {
  // npos is the largest value, so min gives the earlier match, or npos without one.
  const std::size_t first = std::min(dir.find("{}"), dir.find("{.}"));
  if (first == std::string_view::npos) return dir_key(dir);
  const std::size_t slash = dir.rfind('/', first);
  if (slash == std::string_view::npos) return {};
  // For "/{}" the slash itself is kept, giving the root and not an empty text.
  return dir_key(dir.substr(0, slash == 0 ? 1 : slash));
}

}  // namespace tessaron
