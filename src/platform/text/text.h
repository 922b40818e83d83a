// Fixed-length, blank-padded texts as the whole system uses them, and the one letter-case rule.
//
// A text is held in a std::string whose size is the text's declared length. Inputs are taken as
// std::string_view; an output text is a std::string& whose size the caller has already set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaron {

// Letter case folds only the ASCII letters: A-Z and a-z; every other character, accented letters
// and codes from 128 on included, stays as it is.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
// A copy of s with ascii_lower applied to every character.
std::string ascii_lowered(std::string_view s);

// A text of exactly n characters made from s: cut when longer, padded with blanks when shorter.
std::string fixed(std::string_view s, std::size_t n);

// Assigns s to the fixed-length text dst, keeping dst's length (cut or pad).
void assign(std::string& dst, std::string_view s);

// The length up to the last non-blank character; 0 for an all-blank or empty text.
std::size_t sig_len(std::string_view s);

// The significant length of a message: as sig_len, but at least 1 (an all-blank text is one blank).
std::size_t msg_len(std::string_view s);

// The text without its trailing blanks.
std::string_view trimmed(std::string_view s);

// Whether a word is a wildcard pattern: it holds "*" or "?".
bool has_wild(std::string_view s);

// A name without its directory part: what follows its last "/" or "\".
std::string_view last_part(std::string_view name);

// Equality with trailing blanks insignificant, letter case significant.
bool text_eq(std::string_view a, std::string_view b);

// Characters from..from+n-1 counted from 1, blank padded when the text is shorter.
std::string cols(std::string_view s, std::size_t from, std::size_t n);

// True when characters 1..prefix.size() of s are exactly prefix (blank padded comparison).
bool begins_with(std::string_view s, std::string_view prefix);

}  // namespace tessaron
