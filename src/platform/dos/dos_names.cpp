#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/text/text.h"

namespace tessaron {

namespace {
char fold(char c) { return ascii_lower(c); }

bool match_from(std::string_view p, std::string_view n) {
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    // A "*" in the pattern is always a wildcard, even against a "*" in the name.
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (pi < p.size() && (p[pi] == '?' || fold(p[pi]) == fold(n[ni]))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}
}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

bool wild_match(std::string_view pattern, std::string_view name) {
  // A name beginning with "." is left out unless the pattern names that "." itself, as a
  // shell's "*" and "?" leave such names out: "*" lists a directory's files, ".*" its hidden ones.
  if (name.starts_with('.') && !pattern.starts_with('.')) return false;
  if (pattern == "*.*") return true;
  return match_from(pattern, name);
}

std::string DosNames::mapped(std::string_view dos_name) const {
  std::string name(trimmed(dos_name));
  if (auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    std::string root = it != drives_.end() && !it->second.empty() ? it->second : "/";
    std::string rest = name.substr(2);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (root.back() != '/') root += '/';
    name = root + rest;
  }
  return name;
}

DosNames::Found DosNames::unfold(const std::string& path, bool to_write) const {
  listings_.forget_check();
  if (path.empty()) return Found{path, FileInfo{}};
  // A name that the kept listing of its directory, brought up to date, holds in no letter case
  // is missing as written and in every other case: one look at the directory tells that, where
  // asking for the name and then for the listing takes two. Most such names are of files the
  // run is about to make.
  const auto k = path.rfind('/');
  const std::string last = k == std::string::npos ? path : path.substr(k + 1);
  DirListings::Holding held = DirListings::Holding::Unknown;
  std::vector<std::string> variants;
  if (!last.empty() && last != "." && last != "..") {
    const std::string dir = k == std::string::npos ? "." : k == 0 ? "/" : path.substr(0, k);
    held = listings_.holding(dir, last, variants);
    if (held == DirListings::Holding::None) return Found{path, FileInfo{}};
  }
  const FileInfo fi = disk_.stat(path);
  if (fi.kind != Kind::Missing) return Found{path, fi};
  // A name in the working directory that the listing just brought up to date holds under
  // another letter case: that listing answers, as a fresh one would, where the name is there
  // (the walk below tells what to do where it is not).
  if (held == DirListings::Holding::Some && k == std::string::npos) {
    const FileInfo vi = disk_.stat(variants.front());
    if (vi.kind != Kind::Missing || disk_.has_name(variants.front())) return Found{variants.front(), vi};
  }
  return lookup(path, to_write);
}

DosNames::Found DosNames::lookup(const std::string& path, bool to_write) const {
  // Walk the components; each one that does not exist as written is looked for without regard
  // to letter case in its directory (the first such name in name order wins). Below a component
  // that is not there at all nothing can exist, so the rest is kept as written.
  std::string out = path[0] == '/' ? "/" : "";
  std::size_t i = path[0] == '/' ? 1 : 0;
  bool gone = false, changed = false;
  FileInfo info;  // what is at out, where the walk learnt it
  bool known = false;
  // Where the last component was taken from its directory's listing: that directory, what stands
  // before the component in out, and the component as written.
  std::string listed_dir, before, written;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    std::string cand = out + part;
    const bool last = j == path.size();
    if (!gone && part != "." && part != "..") {
      // The whole path as written is known to be missing: its last component need not be asked
      // for again unless an earlier one was found under another letter case.
      const FileInfo here = last && !changed ? FileInfo{} : disk_.stat(cand);
      if (here.kind == Kind::Missing) {
        // The directories on the way must be there to write in, so they are sought in every
        // case; the last component of a name to be written only where its directory's names
        // are at hand.
        std::vector<std::string> found;
        const std::string dir = out.empty() ? "." : out;
        if (last && to_write)
          (void)listings_.variants_at_hand(dir, part, found);
        else
          found = listings_.variants(dir, part);
        if (!found.empty()) {
          changed = changed || found.front() != part;
          cand = out + found.front();
          if (last) {
            listed_dir = out.empty() ? "." : out;
            before = out;
            written = part;
          }
        } else {
          gone = true;
        }
      } else if (last) {
        info = here;
        known = true;
      }
    }
    out = cand;
    if (!last) out += '/';
  }
  // Below a component found in no letter case there is nothing; a name found only in the
  // listing is asked for, since the listing does not tell what kind of file it is.
  if (gone) return Found{out, FileInfo{}};
  if (!known) info = disk_.stat(out);
  if (info.kind == Kind::Missing && !listed_dir.empty() && !disk_.has_name(out))
    return relisted(listed_dir, before, written, to_write);
  return Found{out, info};
}

DosNames::Found DosNames::relisted(const std::string& dir, const std::string& before, const std::string& written,
                                   bool to_write) const {
  // The listing holds a name that is no longer there: another process removed it within the
  // tick of a change of the run's own, which leaves the directory's version as that change left
  // it. The name is never taken for the file: the directory is read afresh, and only a name
  // there under another letter case is taken, the name as written otherwise. A file made under
  // the path given is so made under its own name unless another case of it truly exists.
  listings_.forget(dir);
  std::vector<std::string> found;
  if (to_write)
    (void)listings_.variants_at_hand(dir, written, found);
  else
    found = listings_.variants(dir, written);
  if (!found.empty()) {
    const std::string path = before + found.front();
    const FileInfo fi = disk_.stat(path);
    if (fi.kind != Kind::Missing || disk_.has_name(path)) return Found{path, fi};
  }
  return Found{before + written, FileInfo{}};
}

DosNames::Found DosNames::find(std::string_view dos_name) const { return unfold(mapped(dos_name), false); }

DosNames::Found DosNames::find_to_write(std::string_view dos_name) const {
  std::string m = mapped(dos_name);
  Found f = unfold(m, true);
  missing_.valid = f.info.kind == Kind::Missing && !f.path.empty() && listings_.check_serves(missing_.check);
  if (missing_.valid) {
    missing_.name = std::move(m);
    missing_.path = f.path;
  }
  return f;
}

DosNames::Found DosNames::find_to_make(std::string_view dos_name) const {
  listings_.forget_check();
  const std::string m = mapped(dos_name);
  // A name of the working directory that its listing holds in no letter case is made as
  // written, and so is one whose directory's names are not at hand (find_to_write). Where the
  // name as written is there after all, unseen by the listing, host would give it too, and the
  // making fails on it.
  std::vector<std::string> found;
  if (!m.empty() && m.find('/') == std::string::npos && m != "." && m != ".." &&
      (!listings_.variants_at_hand(".", m, found) || found.empty())) {
    listings_.change_next(m);
    return Found{m, FileInfo{}};
  }
  return find_to_change(dos_name, true);
}

DosNames::Found DosNames::find_to_change(std::string_view dos_name, bool to_write) const {
  const std::string m = mapped(dos_name);
  std::uint64_t check = 0;
  if (to_write && missing_.valid && missing_.name == m && listings_.check_serves(check) && check == missing_.check) {
    missing_.valid = false;
    listings_.change_next(missing_.path);
    return Found{missing_.path, FileInfo{}};
  }
  missing_.valid = false;
  Found f = unfold(m, to_write);
  listings_.change_next(f.path);
  return f;
}

std::vector<std::string> DosNames::case_matches(std::string_view dos_name) const {
  std::string dir, last;
  split(dos_name, dir, last);
  listings_.forget_check();
  if (last.empty() || last == "." || last == "..") return {};
  const std::string path = dir == "." ? last : dir.back() == '/' ? dir + last : dir + "/" + last;
  if (disk_.stat(path).kind != Kind::Missing) return {};
  std::vector<std::string> found = listings_.variants(dir, last);
  if (found.size() < 2) found.clear();
  return found;
}

void DosNames::split(std::string_view dos_name, std::string& host_dir, std::string& last) const {
  std::string m = mapped(dos_name);
  auto k = m.rfind('/');
  if (k == std::string::npos) {
    host_dir = ".";
    last = m;
  } else {
    host_dir = k == 0 ? "/" : unfold(m.substr(0, k), false).path;
    last = m.substr(k + 1);
  }
}

std::string read_path(std::string_view start_dir, std::string_view name) {
  const std::string_view n = trimmed(name);
  const bool absolute =
      (!n.empty() && (n[0] == '/' || n[0] == '\\')) ||
      (n.size() >= 2 && n[1] == ':' && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z')));
  if (start_dir.empty() || absolute) return std::string(n);
  std::string out(start_dir);
  if (out.back() != '/') out += '/';
  return out.append(n);
}

}  // namespace tessaron
