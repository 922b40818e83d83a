/*
 * Writes the usage text to the run's console line by line, placing each text by the column it
 * starts in, so that the layout rests on numbers and not on counted blanks.
 */
#include "splitter/usage_text.h"

#include <string>

#include "run.h"

namespace tessaron {

namespace {
// Each line begins in its column: the continuation lines stand under the "w" of "(where".
std::string at(int column, const char* text) { return std::string(static_cast<std::size_t>(column - 1), ' ') + text; }
}  // namespace

void show_usage(Run& r) {
  Console& c = r.con;
  c.line("");
  c.line(at(1, "USE: tessaron filename {chaniii chanjjj ...} {ktest=n}"));
  c.line(at(8, "to split out the channels in a v0,1,2,3 file into single-channel files"));
  c.line(at(8, "named by the station-channel number, like \"chan033.v2\".  Default is to"));
  c.line(at(8, "split out all channels; otherwise, specify which channels to split out."));
  c.line("");
  c.line(at(2, "OR: tessaron wildcardName {ktest=n}  (where wildcardName can be *.v1, for"));
  c.line(at(40, "example, to split all Vi files in the"));
  c.line(at(40, "directory (will halt if more than one"));
  c.line(at(40, "station is found in the directory)."));
  // The version's ten characters fill columns 69 to 78; a longer text would run on to the right,
  // as at fixes only the start.
  c.line(at(69, kVersionText));
}

}  // namespace tessaron
