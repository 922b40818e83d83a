#include "platform/disk.h"

namespace tessaron {

int Disk::names(const std::string& dir, NameSink& out) {
  std::vector<DirEntry> entries;
  const int err = list(dir, entries);
  std::string text;
  for (const DirEntry& e : entries) {
    text += e.name;
    text += '\0';
  }
  out.parts(1);
  out.part(0, std::move(text));
  return err;
}

int Disk::watch(const std::string&) { return -1; }

bool Disk::take_changes(std::vector<DirChange>& out) {
  out.clear();
  return true;
}

}  // namespace tessaron
