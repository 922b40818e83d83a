// The words that send a run's files into a directory: "--into DIR", "--into=DIR" or "-d DIR",
// before the record files, and DIR's replacement strings "{}" (a record file's name without its
// directory part) and "{.}" (the same without its last extension).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

struct IntoWords {
  bool given = false;
  std::string dir;                // as typed
  std::vector<std::string> rest;  // the command words without those of --into; word 0 kept
  std::string error;              // a line for standard error when the words cannot be taken
};

// Takes the --into words from the words before the record files. Several of them, or one
// without a directory, are an error.
IntoWords read_into_words(const std::vector<std::string>& args);

// Whether a word is one of the --into words ("--into", "--into=...", "-d").
bool is_into_word(std::string_view w);

// Whether DIR holds "{}" or "{.}", so that each record file has a directory of its own.
bool has_replacement(std::string_view dir);

// DIR with "{}" and "{.}" replaced for one record file, as typed: "out/{.}" and "data/CE89324.V2"
// give "out/CE89324". A name whose only "." is its first character has no extension.
std::string dir_for(std::string_view dir, std::string_view record_name);

// The directory text as one key: repeated separators as one, and none at the end, so that
// "out//a/" and "out/a" are one directory.
std::string dir_key(std::string_view dir);

// The directory that holds every directory dir gives: its part before the first part holding
// "{}" or "{.}" ("out" of "out/{.}" and of "out/st-{.}/v2"); empty when the first part holds one.
std::string fixed_part(std::string_view dir);

}  // namespace tessaron
