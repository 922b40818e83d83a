#include "splitter/info_words.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// The listing is the answer: one that did not reach standard output in full (a full disk, no
// standard output at all) is a failure, said on standard error, with the status 1 unless the
// listing's own is higher. A reader that went away before the end (a pipe into "head") chose
// to read no more: the status says that the listing was cut, and no line is added to the
// reader's screen.
int listing_written(Console& con, int status) {
  const int lost = con.output_error();
  if (lost == 0) return status;
  if (lost != EPIPE) con.error_line(std::string("tessaron: cannot write the listing: ") + std::strerror(lost));
  return std::max(status, 1);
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
    const int status = list_blocks(r, std::vector<std::string>(a.begin() + 2, a.end()),
                                   w == "--list" ? ListingForm::Columns : ListingForm::Csv);
    return listing_written(r.con, status);
  }
  if (w.starts_with("-") && !r.files.exists(w)) {
    r.con.error_line("tessaron: unknown option " + shown_name(w) + "; tessaron --help shows the words it takes");
    return 2;
  }
  return std::nullopt;
}

}  // namespace tessaron
