// The process's time zone set for a test's length: TZ is given its rule and read again, and the
// setting there was before comes back when the guard ends.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tessaron::testing {

class TimeZone {
 public:
  explicit TimeZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", rule, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// POSIX rules, so that no time-zone database is needed: New York's, whose clock goes back from
// 02:00 daylight time to 01:00 on the first Sunday of November, and Berlin's, from 03:00 to
// 02:00 on the last Sunday of October.
inline constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
inline constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// Lord Howe Island's, whose clock goes back half an hour, from 02:00 (UTC+11) to 01:30
// (UTC+10:30), on the first Sunday of April.
inline constexpr const char* kLordHowe = "LHST-10:30LHDT-11,M10.1.0,M4.1.0";

}  // namespace tessaron::testing
