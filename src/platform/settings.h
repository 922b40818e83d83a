// The settings a process takes from its environment (the TESSARON_* variables), read once when
// the process starts and handed to whoever needs them, so that no routine reads the environment.
#pragma once

#include <map>
#include <string>

namespace tessaron {

// The directories that drive letters stand for (TESSARON_DRIVE_C and the like), by upper-case
// letter. A letter without one, or with an empty one, stands for the root.
using Drives = std::map<char, std::string>;

struct Settings {
  // None set. (Declared so that GCC 12 does not warn falsely of an unset map where a Platform is
  // made with "{}" for its settings.)
  Settings() = default;
  // TESSARON_THREADS: the threads a split may use, when it is a number from 1 up; 0 otherwise,
  // for one per core the process may run on.
  unsigned threads = 0;
  // TESSARON_EXIT_STATUS=1 (that value only): the exit status of a split run tells whether it
  // left the marker file.
  bool exit_status_mirrors_marker = false;
  Drives drives;
};

// The settings from the environment's TESSARON_* variables, by name. Anything else in it, and a
// value that means nothing, leaves the setting at its default.
Settings read_settings(const std::map<std::string, std::string>& env);

}  // namespace tessaron
