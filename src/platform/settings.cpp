#include "platform/settings.h"

#include <charconv>

namespace tessaron {

namespace {

constexpr std::string_view kDrivePrefix = "TESSARON_DRIVE_";

// A thread count from 1 up, written as a number and nothing else; 0 for anything else.
unsigned thread_count(const std::string& v) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && end == v.data() + v.size() ? n : 0;
}

}  // namespace

Settings read_settings(const std::map<std::string, std::string>& env) {
  Settings s;
  if (const auto it = env.find("TESSARON_THREADS"); it != env.end()) s.threads = thread_count(it->second);
  if (const auto it = env.find("TESSARON_EXIT_STATUS"); it != env.end())
    s.exit_status_mirrors_marker = it->second == "1";
  // A drive is named by its upper-case letter, as a DOS name's letter of either case is looked up.
  for (const auto& [name, value] : env) {
    if (name.size() != kDrivePrefix.size() + 1 || name.compare(0, kDrivePrefix.size(), kDrivePrefix) != 0) continue;
    const char letter = name.back();
    if (letter >= 'A' && letter <= 'Z') s.drives[letter] = value;
  }
  return s;
}

}  // namespace tessaron
