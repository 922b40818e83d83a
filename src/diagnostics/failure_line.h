// The one line on standard error of a split run that did not do all it was asked, where a script
// that sends the screen elsewhere still sees why: "tessaron: " and what was not done.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/failure_line_state.h"

namespace tessaron {

struct Run;

// The line for a run as it ended, empty for a run that did all it was asked (and for a word that
// only answers). dir, when not empty, is the directory the run worked in, named first:
//   tessaron: st.v2: End-of-chn flag not found. (chan003.v2 incomplete)
//   tessaron: out/CE89324: ce89324.v2: File chan001.v2 already exists, stop
//   tessaron: not split in full: channel 5 not found in st.v2
// A stop names the record file it came in (none before the first or after the last), its cause
// and the channel file it left incomplete, then what earlier files were not split in full and
// how many record files named were not reached; a run that went through all its steps names what it
// did not do of each record file, in the order met.
std::string failure_line(const FailureState& f, std::string_view dir = {});

// Notes the cause of the stop about to come, unless one is noted already: the first words are the
// cause, those of the routines that end the run after them (the error counter's "*Terminating*",
// a blank stop text) are not.
void note_cause(Run& r, std::string_view cause);

}  // namespace tessaron
