// The words that ask a question instead of a split: --help, -h and /? (the usage text),
// --version, and --list or --list=csv (the channel blocks of record files). They are answered
// before a run makes its marker or its report, so they leave nothing behind on the disk.
#pragma once

#include <optional>
#include <string>

namespace tessaron {

struct Run;

// Answers the first command word when it is one of these words and returns the exit status of
// the answer; returns nothing for every other command line, which is a run. A word that begins
// with "-", is none of them in first place, holds no "*" or "?" and names no file is an option
// this program does not know, wherever it stands: one line on standard error says so, and the
// status is 2, before anything is made.
std::optional<int> answer_info_word(Run& r);

// Whether a word is one that only answers (--help, -h, /?, --version, --list, --list=csv).
bool is_answering_word(const std::string& w);

}  // namespace tessaron
