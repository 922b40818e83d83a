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
  if (disk.stat(dir).kind != Kind::Directory) return kSearchBadPath;
  std::vector<DirEntry> entries;
  if (disk.list(dir, entries) != 0) return kSearchBadPath;
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  // The exact name wins over one that differs only in letter case.
  for (int pass = 0; pass < 2; ++pass) {
    for (const DirEntry& e : entries) {
      if (e.info.kind != Kind::Regular) continue;
      if (pass == 0 ? e.name != last : !wild_match(last, e.name)) continue;
      pack_stamp(e.info.mtime, date, time);
      return 0;
    }
  }
  return kSearchNoFile;
}

}  // namespace tessaron
