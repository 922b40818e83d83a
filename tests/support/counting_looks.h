// A disk (one that is its own directory watcher) that counts the looks a run makes: at each
// path it asks about (stat and file identity), and at directories' versions. What a change to a
// lookup must not add to, or should take away from.
#pragma once

#include <map>
#include <string>

#include "platform/dir_watcher.h"
#include "platform/disk.h"

namespace tessaron::testing {

template <class Base>
class CountingLooks : public Base {
 public:
  FileInfo stat(const std::string& path) override {
    ++at[path];
    return Base::stat(path);
  }
  FileId file_id(const std::string& path) override {
    ++at[path];
    return Base::file_id(path);
  }
  bool dir_version(const std::string& dir, DirVersion& out) override {
    ++versions[dir];
    return Base::dir_version(dir, out);
  }
  void reset() {
    at.clear();
    versions.clear();
  }
  std::map<std::string, int> at;        // looks at each path
  std::map<std::string, int> versions;  // looks at each directory's version
};

}  // namespace tessaron::testing
