#include "engine/block_header.h"

#include "platform/text/fields.h"
#include "platform/text/text.h"

namespace tessaron {

namespace {

// The volume words of header line 1, in the order they are tried: volume 0 to 3.
constexpr std::string_view kVolumeWords[] = {"RAW", "UNCORRECTED", "CORRECTED", "RESPONSE"};

// Whether line begins with word (in capitals), folding only the letters a to z of line, as the
// record file's own upper-case folding does.
bool begins_folded(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (ascii_upper(line[k]) != word[k]) return false;
  }
  return true;
}

}  // namespace

int block_volume(std::string_view line1) {
  for (int v = 0; v < 4; ++v)
    if (begins_folded(line1, kVolumeWords[v])) return v;
  return -1;
}

int station_line(int volume) { return volume == 0 ? 8 : volume + 6; }

std::optional<std::int32_t> station_channel(std::string_view line, std::string_view& bad_field) {
  const std::string_view two_field = line.substr(5, 2), three_field = line.substr(27, 3);
  // The three-digit field is the number proper and the two-digit one stands in for it: the
  // three-digit field is read first, so a line with both fields bad is told by that one.
  const auto three_digit = read_int_field(three_field);
  if (!three_digit) {
    bad_field = three_field;
    return std::nullopt;
  }
  const auto two_digit = read_int_field(two_field);
  if (!two_digit) {
    bad_field = two_field;
    return std::nullopt;
  }
  return *three_digit != 0 ? *three_digit : *two_digit;
}

std::string channel_file_name(std::int32_t sta_chn, int volume) {
  return "chan" + zero_field(sta_chn, 3) + ".v" + std::to_string(volume);
}

}  // namespace tessaron
