// Which way a test run splits: the settings TESSARON_THREADS and TESSARON_KERNEL_COPY of the
// test process, handed on to the runs a test makes in process (a child run inherits them), so
// that one suite covers the split on several threads with copies from file to file and, run
// again with TESSARON_THREADS=1 TESSARON_KERNEL_COPY=0, the plain one of reads and writes.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

namespace tessaron::testing {

inline std::map<std::string, std::string> split_path() {
  std::map<std::string, std::string> env;
  for (const char* k : {"TESSARON_THREADS", "TESSARON_KERNEL_COPY"})
    if (const char* v = std::getenv(k)) env[k] = v;
  return env;
}

}  // namespace tessaron::testing
