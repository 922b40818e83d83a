// Number fields in fixed columns: reading a right-justified integer field and writing numbers
// zero-filled or right-aligned, with asterisks when a value does not fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaron {

// Reads an integer field in which blanks count as nothing ("1 2" is 12, all blanks 0); one sign
// may stand before the first digit. Anything else, or a value outside 32 bits, gives nullopt:
// the caller sees the conversion failure.
std::optional<std::int32_t> read_int_field(std::string_view field);

// The value zero-filled to width digits ("033"); asterisks when it needs more places or is negative.
std::string zero_field(long long value, int width);

// The value right-aligned in width columns (" -5"); asterisks when it does not fit.
std::string right_field(long long value, int width);

// The value with the given decimals right-aligned in width columns ("  1.0"); asterisks when too wide.
std::string real_field(double value, int width, int decimals);

// Two digits with a leading zero, as dates and times are written ("07").
std::string two(long long value);

}  // namespace tessaron
