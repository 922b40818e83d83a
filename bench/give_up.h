// How a benchmark gives up: it says why on standard error and removes the files it generated,
// so that a failed run leaves nothing of its hundreds of megabytes behind.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessaron::bench {

[[noreturn]] inline void give_up(const std::filesystem::path& scratch, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
  std::exit(1);
}

}  // namespace tessaron::bench
