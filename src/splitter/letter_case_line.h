// The line that tells which file a name was taken for when it names none as written but several
// by letter case alone ("A.v2" beside "a.v2" and "A.V2"): a lookup takes the first in name order,
// and the user sees which one and what else the name could have meant.
#pragma once

#include <string>
#include <string_view>

namespace tessaron {

class DosNames;

// "A.v2 matches A.V2 and a.v2 by letter case; A.V2 is read": the name as given, the names of
// its directory it matches, in name order, and the one taken. Empty when the name is there as
// written or matches one file at most. The name is looked up at read_as where one is given (the
// path of a record file typed as name), and shown as name.
std::string letter_case_line(const DosNames& names, std::string_view name, std::string_view read_as = {});

}  // namespace tessaron
