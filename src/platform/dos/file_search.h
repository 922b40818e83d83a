// The DOS file search by name (find-first over ordinary files): the packed date and time words
// of a file's last write.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/disk.h"
#include "platform/dos/dos_names.h"

namespace tessaron {

inline constexpr int kSearchBadPath = 3;  // the directory path is invalid
inline constexpr int kSearchNoFile = 18;  // no ordinary file of that name

// Finds the first ordinary file (not a directory) matching name, which may hold "*" and "?" and
// ends at a NUL or at its end. Returns 0 with date and time set, else 3 or 18, leaving them.
int find_first(const DosNames& names, std::string_view name, std::uint16_t& date, std::uint16_t& time);
// The same, and the year of the file's stamp in full beside the words, which hold only the
// years 1980 to 2107; year too is left as it was when no file is found.
int find_first(const DosNames& names, std::string_view name, std::uint16_t& date, std::uint16_t& time,
               std::int32_t& year);

// Packs a local time as DOS keeps it: bits 15-9 year - 1980, 8-5 month, 4-0 day; bits 15-11
// hour, 10-5 minute, 4-0 seconds / 2. A year before 1980 packs as 1980, one after 2107 as 2107,
// with the month, the day and the time as they are.
void pack_stamp(const FileStamp& s, std::uint16_t& date, std::uint16_t& time);

}  // namespace tessaron
