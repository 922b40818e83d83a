// Files of a test's directory on the real disk: their contents, their last-write times, and which
// files a directory holds.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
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

// The calendar fields of a moment, for the C library's conversions.
inline std::tm fields_of(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return tm;
}

// Sets a file's last-write time, given in local time; false when it could not be set.
inline bool set_mtime(const fs::path& p, int y, int mo, int d, int h, int mi, int s) {
  std::tm tm = fields_of(y, mo, d, h, mi, s);
  const utimbuf ub{std::mktime(&tm), std::mktime(&tm)};
  return ::utime(p.c_str(), &ub) == 0;
}

// A file's last-write time in local time.
inline std::tm mtime_of(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  std::tm tm{};
  localtime_r(&st.st_mtime, &tm);
  return tm;
}

// The instant (seconds since the epoch) of a moment given in UTC.
inline std::time_t utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm = fields_of(y, mo, d, h, mi, s);
  return timegm(&tm);
}

// Sets a file's last write to an instant, whatever the time zone; false when it could not be set.
inline bool set_instant(const fs::path& p, std::time_t t) {
  const utimbuf ub{t, t};
  return ::utime(p.c_str(), &ub) == 0;
}

// The instant of a file's last write, to the second; -1 when it cannot be read.
inline std::time_t instant_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// A fresh directory of its own for case k of a table, below root.
inline fs::path case_dir(const fs::path& root, std::size_t k) {
  fs::path d = root / std::to_string(k);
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
