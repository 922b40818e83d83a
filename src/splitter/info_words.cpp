#include "splitter/info_words.h"

#include <string>
#include <vector>

#include "platform/listable_name.h"
#include "run.h"
#include "splitter/block_listing.h"
#include "splitter/usage_text.h"

namespace tessaron {

namespace {

// The words that follow the usage text when it is asked for: the usage text itself is the
// program's own and stays as it is, and these lines name what a Unix user may also type.
void show_more_words(Console& c) {
  c.line("");
  c.line(" ALSO: tessaron --list filename ...  or  tessaron --list 'wildcardName'");
  c.line("       to list the channel blocks of record files without splitting or writing");
  c.line("       anything (--list=csv: the same as CSV with a header row);");
  c.line("       tessaron --help (or -h, /?) shows this text, --version the version.");
}

}  // namespace

// Only the first word is looked at, and only these exact words. Any other first word is a record
// file's name or a pattern as it always was, unless it begins with "-" and names no file: such a
// word is taken for an option (a "-q" or "--force" typed in the hope that it works), which a run
// would only report as a file not found after making its marker and its report.
std::optional<int> answer_info_word(Run& r) {
  const std::vector<std::string>& a = r.os.args;
  if (a.size() < 2) return std::nullopt;
  const std::string& w = a[1];
  if (w == "--help" || w == "-h" || w == "/?") {
    show_usage(r);
    show_more_words(r.con);
    return 0;
  }
  if (w == "--version") {
    r.con.line(std::string("tessaron ") + kVersionText);
    return 0;
  }
  if (w == "--list" || w == "--list=csv") {
    return list_blocks(r, std::vector<std::string>(a.begin() + 2, a.end()),
                       w == "--list" ? ListingForm::Columns : ListingForm::Csv);
  }
  if (w.starts_with("-") && !r.files.exists(w)) {
    r.con.error_line("tessaron: unknown option " + shown_name(w) + "; tessaron --help shows the words it takes");
    return 2;
  }
  return std::nullopt;
}

}  // namespace tessaron
