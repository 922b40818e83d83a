#include "platform/disk.h"

namespace tessaron {

int Disk::names(const std::string& dir, std::string& out) {
  std::vector<DirEntry> entries;
  const int err = list(dir, entries);
  out.clear();
  for (const DirEntry& e : entries) {
    out += e.name;
    out += '\0';
  }
  return err;
}

int Disk::watch(const std::string&) { return -1; }

bool Disk::take_changes(std::vector<DirChange>& out) {
  out.clear();
  return true;
}

}  // namespace tessaron
