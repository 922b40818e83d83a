// The header of a channel block, read one way for every reader of record files (the splitter and
// the block listing): the volume named by header line 1, the station-channel number on the
// volume's station-channel line, the channel file name they give, and the shape limits of a
// record file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaron {

inline constexpr int kBlockHeaderLines = 10;       // header lines of every channel block
inline constexpr std::size_t kRecordLineLen = 80;  // every line of a record file is read as 80 characters
inline constexpr int kMaxBlocksPerFile = 999;      // channel blocks read from one record file
inline constexpr int kMaxBlockLine = 100000;       // last line number inside a block (11 is the first data line)

// The volume that header line 1 names by its first characters, without regard to letter case:
// "RAW" 0, "UNCORRECTED" 1, "CORRECTED" 2, "RESPONSE" 3, tried in that order; -1 for none.
int block_volume(std::string_view line1);

// The header line (counted from 1) that holds the station-channel numbers in a block of this
// volume: 8 for volume 0, the volume plus 6 otherwise.
int station_line(int volume);

// The station-channel number on a station-channel line of 80 characters: the three-digit field
// (columns 28-30), or the two-digit field (columns 6-7) where that reads as 0; blanks in a field
// count as nothing. When a field is not a number the result is empty and bad_field shows that
// field as it stands (the three-digit one is read first), so that the caller can name it.
std::optional<std::int32_t> station_channel(std::string_view line, std::string_view& bad_field);

// The channel file a block is split into: "chan", the number in three digits with leading zeros
// (asterisks where it does not fit), ".v" and the volume, such as "chan033.v2".
std::string channel_file_name(std::int32_t sta_chn, int volume);

}  // namespace tessaron
