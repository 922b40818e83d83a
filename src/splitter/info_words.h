// The words that ask a question instead of a split: --help, -h and /? (the usage text),
// --version, and --list or --list=csv (the channel blocks of record files). They are answered
// before a run makes its marker or its report, so they leave nothing behind on the disk.
#pragma once

namespace tessaron {

struct Run;

// Answers the first command word when it is one of these words and returns true; returns false
// for every other command line, which is a run.
bool answer_info_word(Run& r);

}  // namespace tessaron
