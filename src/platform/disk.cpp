#include "platform/disk.h"

namespace tessaron {

int Disk::names(const std::string& dir, std::vector<std::string>& out) {
  std::vector<DirEntry> entries;
  const int err = list(dir, entries);
  out.clear();
  for (DirEntry& e : entries) out.push_back(std::move(e.name));
  return err;
}

int Disk::watch(const std::string&) { return -1; }

bool Disk::take_changes(std::vector<DirChange>& out) {
  out.clear();
  return true;
}

}  // namespace tessaron
