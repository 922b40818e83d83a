#include "platform/dos/interpreter.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/dos/listable_name.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"

namespace tessaron {

namespace {

constexpr const char* kBadCommand = "Bad command or file name";

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string lower(std::string_view s) { return ascii_lowered(s); }

// A word of a command line. A word may be quoted, in part or in whole ("a b.v1"): the quotes
// are not part of it, and a word with quotes is never a switch, so a name can hold blanks or
// begin with "/" (an absolute path).
struct Word {
  std::string text;
  bool quoted = false;
  bool is_switch() const { return !quoted && !text.empty() && text[0] == '/'; }
};

std::vector<Word> words(std::string_view s) {
  std::vector<Word> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    if (i == s.size()) break;
    Word w;
    bool inside = false;
    for (; i < s.size() && (inside || !blank(s[i])); ++i) {
      if (s[i] == '"') {
        inside = !inside;
        w.quoted = true;
      } else {
        w.text += s[i];
      }
    }
    out.push_back(std::move(w));
  }
  return out;
}

// Where a command's output goes: the screen, or lines kept for the redirection file.
struct Sink {
  Console& con;
  bool to_file = false;
  std::vector<std::string> lines;
  void put(std::string_view line) {
    if (to_file)
      lines.emplace_back(line);
    else
      con.line(line);
  }
};

// A file found for a command, with the host path to act on and its name as it is on disk.
struct Hit {
  std::string path, name;
  FileInfo info;
};

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool by_name(const Hit& a, const Hit& b) {
  const std::string la = lower(a.name), lb = lower(b.name);
  return la != lb ? la < lb : a.name < b.name;
}

// The entries a DOS name stands for. A name without wildcards is one file, found as the DOS name
// rules find it (the exact name winning over one differing in letter case); so is a name whose
// "*" or "?" are part of an existing file's name (a channel file of a station-channel number that
// did not fit its three places, such as chan***.v2, is that file and not every chan*.v2); any
// other name with wildcards is every entry of its directory whose name matches. host_dir receives
// the directory searched; false when that directory does not exist.
bool lookup(const DosNames& names, std::string_view dos_name, std::string& host_dir, std::vector<Hit>& hits) {
  hits.clear();
  std::string last;
  names.split(dos_name, host_dir, last);
  Disk& disk = names.disk();
  // A file found proves its directory there; the directory is asked for only when no file is.
  if (!has_wild(last)) {
    const DosNames::Found f = names.find(dos_name);
    if (f.info.kind != Kind::Missing && !last.empty()) {
      const auto k = f.path.rfind('/');
      hits.push_back(Hit{f.path, k == std::string::npos ? f.path : f.path.substr(k + 1), f.info});
      return true;
    }
    return disk.stat(host_dir).kind == Kind::Directory;
  }
  // Only the names that match are looked at, from the kept listing of the directory, whose
  // look at the directory also tells that it is there; a name whose file has gone meanwhile is
  // left out. The listing comes first, so that right after a change of the run's own there
  // (the command's output file made) it takes the version that change left.
  std::vector<std::string> found;
  if (!names.listings().matching(host_dir, last, found)) return false;
  if (disk.stat(join(host_dir, last)).kind == Kind::Regular) {
    const DosNames::Found f = names.find(dos_name);
    if (f.info.kind != Kind::Missing) {
      const auto k = f.path.rfind('/');
      hits.push_back(Hit{f.path, k == std::string::npos ? f.path : f.path.substr(k + 1), f.info});
    }
    return true;
  }
  for (std::string& n : found) {
    std::string path = join(host_dir, n);
    const FileInfo fi = disk.stat(path);
    if (fi.kind != Kind::Missing) hits.push_back(Hit{std::move(path), std::move(n), fi});
  }
  std::sort(hits.begin(), hits.end(), by_name);
  return true;
}

// The contents of a directory, as "dir" lists a directory named without a pattern.
void contents(Disk& disk, const std::string& dir, std::vector<Hit>& hits) {
  hits.clear();
  std::vector<DirEntry> entries;
  if (!disk.list(dir, entries).ok()) return;
  for (const DirEntry& e : entries) hits.push_back(Hit{join(dir, e.name), e.name, e.info});
  std::sort(hits.begin(), hits.end(), by_name);
}

// A listing entry: name in columns 1-8, extension in 10-12, size right-justified in 14-22, then
// the date and the 12-hour time. Longer names and extensions are cut to their columns.
std::string entry_line(const Hit& h) {
  const std::string name = shown_name(h.name);  // a line end in a name would break the listing's lines
  std::string base = name, ext;
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  const FileStamp& t = h.info.mtime;
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  std::string size =
      h.info.kind == Kind::Directory ? fixed("<DIR>", 9) : right_field(static_cast<long long>(h.info.size), 9);
  return fixed(base, 8) + " " + fixed(ext, 3) + " " + size + " " + two(t.month) + "-" + two(t.day) + "-" +
         two(t.year % 100) + "  " + right_field(hour12, 2) + ":" + two(t.minute) + (t.hour < 12 ? "a" : "p");
}

int cmd_echo(std::string_view rest, Sink& out) {
  const std::string_view text = trimmed(rest);
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  out.put(i == text.size() ? std::string_view("ECHO is on.") : text);
  return 0;
}

int cmd_del(const DosNames& names, Console& con, const std::vector<Word>& words) {
  int status = 0;
  bool any = false;
  for (const Word& w : words) {
    if (w.is_switch()) continue;  // switches change nothing here
    const std::string& a = w.text;
    any = true;
    std::string dir;
    std::vector<Hit> hits;
    lookup(names, a, dir, hits);
    const bool wild = has_wild(a);
    int removed = 0;
    for (const Hit& h : hits) {
      if (h.info.kind == Kind::Directory) {
        if (wild) continue;  // a pattern removes files only
        con.line("Access denied");
        status = 1;
        ++removed;
        continue;
      }
      if (!names.disk().remove(h.path).ok()) {
        con.line("Access denied");
        status = 1;
      }
      ++removed;
    }
    // A missing file is only a complaint, never a failure.
    if (removed == 0) con.line("File not found");
  }
  if (!any) {
    con.line("Required parameter missing");
    return 1;
  }
  return status;
}

int cmd_dir(const DosNames& names, Console& con, const std::vector<Word>& words, Sink& out) {
  bool bare = false;
  std::vector<std::string> patterns;
  for (const Word& w : words) {
    const std::string& a = w.text;
    if (!w.is_switch()) {
      patterns.push_back(a);
      continue;
    }
    const std::string sw = lower(a);
    if (sw == "/b")
      bare = true;
    else if (sw.rfind("/o", 0) == 0)
      ;  // entries are always in name order
    else {
      screen_line(con, "Invalid switch - " + a);
      return 1;
    }
  }
  if (patterns.empty()) patterns.push_back("*");

  Disk& disk = names.disk();
  std::vector<Hit> all;
  std::set<std::string> seen;  // a file matched by two patterns is listed once
  std::string shown_dir = ".";
  bool first = true;
  for (const std::string& p : patterns) {
    std::string dir;
    std::vector<Hit> hits;
    lookup(names, p, dir, hits);
    // A directory named without a pattern stands for its contents.
    if (!has_wild(p) && hits.size() == 1 && hits[0].info.kind == Kind::Directory) {
      dir = hits[0].path;
      contents(disk, dir, hits);
    }
    if (first) shown_dir = dir;
    first = false;
    for (Hit& h : hits)
      if (seen.insert(h.path).second) all.push_back(std::move(h));
  }
  std::stable_sort(all.begin(), all.end(), by_name);

  if (bare) {
    int n = 0;
    for (const Hit& h : all)
      if (h.info.kind == Kind::Regular) {
        // One name a line: a name that holds a line end is written as a line no name can be.
        out.put(listable_name(h.name) ? h.name : unlisted_line(h.name));
        ++n;
      }
    if (n == 0) {
      con.line("File Not Found");
      return 1;
    }
    return 0;
  }

  std::string where = shown_dir;
  std::replace(where.begin(), where.end(), '/', '\\');
  out.put("");
  out.put(" Volume in drive C is TESSARON");
  out.put(" Volume Serial Number is 0000-0000");
  out.put(" Directory of " + where);
  out.put("");
  if (all.empty()) {
    out.put("File not found");
    return 1;
  }
  long long files = 0, bytes = 0;
  for (const Hit& h : all) {
    out.put(entry_line(h));
    if (h.info.kind == Kind::Regular) {
      ++files;
      bytes += static_cast<long long>(h.info.size);
    }
  }
  out.put(right_field(files, 9) + " file(s)" + right_field(bytes, 15) + " bytes");
  return 0;
}

// Digits only, 1 to max_len of them.
std::optional<int> number(std::string_view s, std::size_t max_len) {
  if (s.empty() || s.size() > max_len) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::vector<std::string_view> parts(std::string_view s, std::string_view seps) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t j = s.find_first_of(seps, i);
    out.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) return out;
    i = j + 1;
  }
}

int days_in(int year, int month) { return days_in_month(year, month); }

// MM/DD/YY or MM/DD/YYYY: two-digit years 80-99 are 1980-1999 and 00-79 are 2000-2079; a
// four-digit year is the year as it stands, from 0001 to 9999.
bool parse_date(std::string_view s, FileStamp& t) {
  const auto p = parts(s, "/-.");
  if (p.size() != 3) return false;
  if (p[2].size() != 4 && p[2].size() != 2) return false;
  const auto om = number(p[0], 2), od = number(p[1], 2), oy = number(p[2], p[2].size());
  if (!om || !od || !oy) return false;
  const int m = om.value_or(0), d = od.value_or(0);
  int y = oy.value_or(0);
  if (p[2].size() == 2) y += y >= 80 ? 1900 : 2000;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > days_in(y, m)) return false;
  t.year = y;
  t.month = m;
  t.day = d;
  return true;
}

// HH:MM[:SS] in 24-hour form, or in 12-hour form with "a" or "p" after it.
bool parse_time(std::string_view s, FileStamp& t) {
  char half = 0;
  if (!s.empty() && (s.back() == 'a' || s.back() == 'p' || s.back() == 'A' || s.back() == 'P')) {
    half = static_cast<char>(s.back() | 0x20);
    s.remove_suffix(1);
  }
  const auto p = parts(s, ":");
  if (p.size() < 2 || p.size() > 3) return false;
  const auto h = number(p[0], 2), m = number(p[1], 2);
  const auto sec = p.size() == 3 ? number(p[2], 2) : std::optional<int>(0);
  if (!h || !m || !sec || *m > 59 || *sec > 59) return false;
  int hour = *h;
  if (half) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (half == 'p' ? 12 : 0);
  } else if (hour > 23) {
    return false;
  }
  t.hour = hour;
  t.minute = *m;
  t.second = *sec;
  return true;
}

void fd_help(Sink& out) {
  out.put("FD - sets a file's Date and time");
  out.put("");
  out.put("  fd name /D:MM/DD/YY /THH:MM:SS");
  out.put("  fd name /D:MM/DD/YYYY /THH:MM:SS");
  out.put("");
  out.put("  name   the file to date; * and ? may stand in it");
  out.put("  /D:    the date; years 80-99 are 1980-1999, 00-79 are 2000-2079;");
  out.put("         a year of four digits (0001-9999) is that year");
  out.put("  /T     the time, 24-hour, or 12-hour with a or p after it");
  out.put("  /2     the later instant of a time the clock shows twice when it is put back");
  out.put("The file keeps its old date or time when /D or /T is left out.");
}

int cmd_fd(const DosNames& names, Console& con, const std::vector<Word>& words, Sink& out) {
  std::vector<std::string> files;
  std::optional<std::string> date, time;
  // Where the clock is put back and shows the local time twice, the earlier instant is meant
  // unless /2 asks for the later.
  int fold = 0;
  for (const Word& w : words) {
    const std::string& a = w.text;
    if (!w.is_switch()) {
      files.push_back(a);
      continue;
    }
    const std::string sw = lower(a);
    if (sw == "/?") {
      fd_help(out);
      return 0;
    }
    if (sw == "/2") {
      fold = 1;
      continue;
    }
    if (sw[1] == 'd' || sw[1] == 't') {
      // "/D:03/05/93" and "/T14:07:08"; a colon after /T is taken as well.
      std::string v = a.substr(2);
      if (!v.empty() && v[0] == ':') v.erase(0, 1);
      (sw[1] == 'd' ? date : time) = v;
      continue;
    }
    screen_line(con, "Invalid switch - " + a);
    return 1;
  }
  if (files.empty() || (!date && !time)) {
    fd_help(out);
    return 1;
  }
  FileStamp probe;
  if (date && !parse_date(*date, probe)) {
    screen_line(con, "Invalid date - " + *date);
    return 1;
  }
  if (time && !parse_time(*time, probe)) {
    screen_line(con, "Invalid time - " + *time);
    return 1;
  }
  Disk& disk = names.disk();
  int status = 0;
  for (const std::string& f : files) {
    // A file the run has just written and closed is there as a regular file: with the date and
    // the time both given nothing of what it holds is needed. Should the setting fail, the
    // file is looked up after all and the failure told as for any other file.
    if (date && time && names.just_closed(f)) {
      FileStamp t;
      parse_date(*date, t);
      parse_time(*time, t);
      t.fold = fold;
      if (disk.set_mtime(names.written(f), t).ok()) continue;
    }
    std::string dir;
    std::vector<Hit> hits;
    lookup(names, f, dir, hits);
    int dated = 0;
    for (const Hit& h : hits) {
      if (h.info.kind != Kind::Regular) continue;
      FileStamp t = h.info.mtime;
      if (date) parse_date(*date, t);
      if (time) parse_time(*time, t);
      t.fold = fold;
      if (!disk.set_mtime(h.path, t).ok()) {
        screen_line(con, "Cannot set the date of " + h.name);
        status = 1;
      }
      ++dated;
    }
    if (dated == 0) {
      screen_line(con, "File not found - " + f);
      status = 1;
    }
  }
  return status;
}

// Takes the redirections out of a command line: ">" NAME replaces the file, ">>" NAME appends
// to it, with or without blanks before the name. When there are several the last one counts;
// the earlier ones are only created, as the command interpreter does. A ">" between quotes is
// part of a word, and a quoted name may hold blanks. false when a ">" has no name.
bool take_redirections(std::string& line, std::vector<std::pair<std::string, bool>>& targets) {
  std::string rest;
  std::size_t i = 0;
  bool inside = false;
  while (i < line.size()) {
    if (line[i] == '"') inside = !inside;
    if (inside || line[i] != '>') {
      rest += line[i++];
      continue;
    }
    bool append = false;
    ++i;
    if (i < line.size() && line[i] == '>') {
      append = true;
      ++i;
    }
    while (i < line.size() && blank(line[i])) ++i;
    std::string name;
    bool quoted = false;
    for (; i < line.size() && (quoted || (!blank(line[i]) && line[i] != '>')); ++i) {
      if (line[i] == '"')
        quoted = !quoted;
      else
        name += line[i];
    }
    if (name.empty()) return false;
    targets.emplace_back(name, append);
    rest += ' ';
  }
  line = rest;
  return true;
}

bool is_nul(std::string_view name) {
  const std::string n = lower(name);
  return n == "nul" || n == "nul:";
}

}  // namespace

std::vector<std::string> matching_files(const DosNames& names, std::string_view pattern) {
  std::vector<std::string> out;
  std::string dir;
  std::vector<Hit> hits;
  if (!lookup(names, pattern, dir, hits)) return out;
  const std::size_t cut = pattern.find_last_of("/\\");
  const std::string front(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1));
  for (const Hit& h : hits)
    if (h.info.kind == Kind::Regular) out.push_back(front + h.name);
  return out;
}

std::string command_word(std::string_view name) {
  if (name.find_first_of(" \t") == std::string_view::npos && !name.starts_with('/')) return std::string(name);
  return '"' + std::string(name) + '"';
}

int Interpreter::run(std::string_view command) {
  std::string line(command);
  std::vector<std::pair<std::string, bool>> targets;
  if (!take_redirections(line, targets)) {
    con_.line("The syntax of the command is incorrect.");
    return 1;
  }

  // The files named after ">" are made before the command runs, so that a failing command still
  // leaves an (empty) output file; the lines go in after the command has ended. (A listing of the
  // directory therefore shows its own list file.)
  Disk& disk = names_.disk();
  std::unique_ptr<WriteStream> file;
  bool discard = false;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const auto& [name, append] = targets[k];
    const bool last = k + 1 == targets.size();
    if (is_nul(name)) {
      if (last) discard = true;
      continue;
    }
    Outcome err;
    auto w = disk.open_write(names_.find_to_change(name, true).path, append, err);
    if (!w) {
      // A link (or a file of other names too), a pipe or a device of the name is refused by the
      // disk (a pipe would keep the command waiting for ever); the words name it, since the
      // command's output goes nowhere.
      if (err.is(Outcome::IsLink) || err.is(Outcome::HardLink) || err.is(Outcome::IsDevice))
        screen_line(con_, "Not a regular file - " + name);
      else
        con_.line(err.is(Outcome::IsDirectory) || err.is(Outcome::NoPermission) ? "Access denied"
                                                                                : "File creation error");
      return 1;
    }
    if (last) file = std::move(w);
  }

  Sink out{con_, file != nullptr || discard, {}};
  int status = 0;
  std::size_t s = 0;
  while (s < line.size() && blank(line[s])) ++s;
  std::size_t e = s;
  while (e < line.size() && !blank(line[e]) && line[e] != '/') ++e;
  const std::string verb = lower(std::string_view(line).substr(s, e - s));
  const std::string_view rest = std::string_view(line).substr(e);
  const std::vector<Word> args = words(rest);
  if (verb.empty() && args.empty())
    status = 0;
  else if (verb == "echo")
    status = cmd_echo(rest.empty() ? rest : rest.substr(1), out);
  else if (verb == "del" || verb == "erase")
    status = cmd_del(names_, con_, args);
  else if (verb == "dir")
    status = cmd_dir(names_, con_, args, out);
  else if (verb == "fd")
    status = cmd_fd(names_, con_, args, out);
  else {
    con_.line(kBadCommand);
    status = 1;
  }

  if (file) {
    // The lines go out together, in writes of up to 64 KiB: a command's output is most often a
    // few lines, which one write takes.
    constexpr std::size_t kPiece = 64 * 1024;
    Outcome err;
    std::string piece;
    for (std::size_t k = 0; k < out.lines.size() && err.ok(); ++k) {
      (piece += out.lines[k]) += '\n';
      if (piece.size() >= kPiece || k + 1 == out.lines.size()) {
        err = file->write(piece.data(), piece.size());
        piece.clear();
      }
    }
    const Outcome c = file->close();
    if (err.ok()) err = c;
    if (!err.ok()) {
      con_.line(err.is(Outcome::NoRoom) ? "Insufficient disk space" : "Write fault");
      // Whoever reads the output file of a command relies on it being complete, so a replaced
      // file that could not be written in full is left empty, as a command that fails before it
      // writes anything leaves it: its reader never takes a part for the whole. (It is not
      // removed: a marker file must stay, whatever it holds.) An appended file keeps what it
      // held before.
      if (!targets.back().second) {
        Outcome ignored;
        // The emptying is the best that can be done for the file; a failure has nothing more to say.
        if (auto empty = disk.open_write(names_.find_to_write(targets.back().first).path, false, ignored))
          (void)empty->close();
      }
      return status != 0 ? status : 1;
    }
  }
  return status;
}

}  // namespace tessaron
