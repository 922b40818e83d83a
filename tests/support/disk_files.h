// Files of a test's directory on the real disk: their contents, and which files a directory holds.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tessaron::testing {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

// A fresh directory of its own for case k of a table, below root.
inline fs::path case_dir(const fs::path& root, std::size_t k) {
  const fs::path d = root / std::to_string(k);
  fs::create_directory(d);
  return d;
}

inline std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

inline std::set<std::string> channel_files_in(const fs::path& dir) {
  std::set<std::string> s;
  for (const std::string& f : files_in(dir))
    if (f.rfind("chan", 0) == 0) s.insert(f);
  return s;
}

}  // namespace tessaron::testing
