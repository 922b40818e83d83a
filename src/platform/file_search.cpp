#include "platform/file_search.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tessaron {

void pack_stamp(const FileStamp& s0, std::uint16_t& date, std::uint16_t& time) {
  FileStamp s = s0;
  if (s.year < 1980) s = FileStamp{1980, 1, 1, 0, 0, 0};
  if (s.year > 2107) s = FileStamp{2107, 12, 31, 23, 59, 58};
  date = static_cast<std::uint16_t>(((s.year - 1980) << 9) | (s.month << 5) | s.day);
  time = static_cast<std::uint16_t>((s.hour << 11) | (s.minute << 5) | (s.second / 2));
}

int find_first(const DosNames& names, std::string_view name, std::uint16_t& date, std::uint16_t& time) {
  if (auto nul = name.find('\0'); nul != std::string_view::npos) name = name.substr(0, nul);
  std::string dir, last;
  names.split(name, dir, last);
  Disk& disk = names.disk();
  const auto path = [&dir](const std::string& n) { return dir == "." ? n : dir + "/" + n; };
  // The exact name wins over one that differs only in letter case; otherwise the first match in
  // name order that is an ordinary file. Only the matching names are looked at, from the kept
  // listing of the directory. A file found proves its directory there, which is asked for only
  // when the exact name is no file.
  if (!last.empty()) {
    const FileInfo exact = disk.stat(path(last));
    if (exact.kind == Kind::Regular) {
      pack_stamp(exact.mtime, date, time);
      return 0;
    }
  }
  if (disk.stat(dir).kind != Kind::Directory) return kSearchBadPath;
  std::vector<std::string> found;
  if (!names.listings().matching(dir, last, found)) return kSearchBadPath;
  std::sort(found.begin(), found.end());
  for (const std::string& n : found) {
    const FileInfo fi = disk.stat(path(n));
    if (fi.kind != Kind::Regular) continue;
    pack_stamp(fi.mtime, date, time);
    return 0;
  }
  return kSearchNoFile;
}

}  // namespace tessaron
