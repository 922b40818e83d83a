#include "platform/dos/file_search.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessaron {

void pack_stamp(const FileStamp& s, std::uint16_t& date, std::uint16_t& time) {
  // Seven bits hold the years 1980 to 2107; a year outside them is kept beside the words by the
  // search, and only the year's field is brought to the nearer end. The day and the time of day
  // stay as the stamp gives them, so that no instant is moved for want of a year.
  const int years = std::clamp(s.year - 1980, 0, 127);
  date = static_cast<std::uint16_t>((years << 9) | (s.month << 5) | s.day);
  time = static_cast<std::uint16_t>((s.hour << 11) | (s.minute << 5) | (s.second / 2));
}

int find_first(const DosNames& names, std::string_view name, std::uint16_t& date, std::uint16_t& time) {
  std::int32_t year = 0;
  return find_first(names, name, date, time, year);
}

int find_first(const DosNames& names, std::string_view name, std::uint16_t& date, std::uint16_t& time,
               std::int32_t& year) {
  if (auto nul = name.find('\0'); nul != std::string_view::npos) name = name.substr(0, nul);
  std::string dir, last;
  names.split(name, dir, last);
  Disk& disk = names.disk();
  const auto path = [&dir](const std::string& n) { return dir == "." ? n : dir + "/" + n; };
  const auto found_stamp = [&](const FileStamp& s) {
    pack_stamp(s, date, time);
    year = s.year;
    return 0;
  };
  // The exact name wins over one that differs only in letter case; otherwise the first match in
  // name order that is an ordinary file. Only the matching names are looked at, from the kept
  // listing of the directory. A file found proves its directory there, which is asked for only
  // when the exact name is no file.
  if (!last.empty()) {
    const FileInfo exact = disk.stat(path(last));
    if (exact.kind == Kind::Regular) return found_stamp(exact.mtime);
  }
  if (disk.stat(dir).kind != Kind::Directory) return kSearchBadPath;
  std::vector<std::string> found;
  if (!names.listings().matching(dir, last, found)) return kSearchBadPath;
  std::sort(found.begin(), found.end());
  for (const std::string& n : found) {
    const FileInfo fi = disk.stat(path(n));
    if (fi.kind != Kind::Regular) continue;
    return found_stamp(fi.mtime);
  }
  return kSearchNoFile;
}

}  // namespace tessaron
