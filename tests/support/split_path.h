// Which way a test run splits: the setting TESSARON_THREADS of the test process, handed on to
// the runs a test makes in process (a child run inherits it), so that one suite covers the split
// on several threads and, run again with TESSARON_THREADS=1, the plain one of reads and writes
// on the run's thread.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include "platform/settings.h"

namespace tessaron::testing {

inline std::map<std::string, std::string> split_path() {
  std::map<std::string, std::string> env;
  if (const char* v = std::getenv("TESSARON_THREADS")) env["TESSARON_THREADS"] = v;
  return env;
}

// The same as the settings of a run made in process.
inline Settings split_settings() { return read_settings(split_path()); }

}  // namespace tessaron::testing
