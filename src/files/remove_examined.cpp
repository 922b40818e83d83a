#include "files/remove_examined.h"

namespace tessaron {

bool remove_examined(Disk& disk, const std::string& path, const FileId& examined) {
  if (!examined.exists || path.empty() || disk.file_id(path) != examined) return false;
  return disk.remove(path).ok();
}

}  // namespace tessaron
