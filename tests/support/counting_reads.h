// A directory watcher (or a disk that is its own) that counts how often a directory's names are
// read in full: what a lookup that should need no listing must leave at nought.
#pragma once

#include <string>

#include "platform/dir_watcher.h"

namespace tessaron::testing {

template <class Base>
class CountingReads : public Base {
 public:
  Outcome names(const std::string& dir, NameSink& out) override {
    ++reads;
    return Base::names(dir, out);
  }
  int reads = 0;
};

}  // namespace tessaron::testing
