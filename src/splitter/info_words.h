// The words that ask a question instead of a split: --help, -h and /? (the usage text),
// --version, and --list or --list=csv (the channel blocks of record files). They are answered
// before a run makes its marker or its report, so they leave nothing behind on the disk.
#pragma once

#include <optional>

namespace tessaron {

struct Run;

// Answers the first command word when it is one of these words and returns the exit status of
// the answer; returns nothing for every other command line, which is a run. A first word that
// begins with "-" but is none of them, and names no file, is an option this program does not
// know: one line on standard error says so, and the status is 2, before anything is made.
std::optional<int> answer_info_word(Run& r);

}  // namespace tessaron
