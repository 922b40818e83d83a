#include "splitter/info_words.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/cmd_line.h"
#include "platform/dos/listable_name.h"
#include "platform/text/text.h"
#include "run.h"
#include "splitter/block_listing.h"
#include "splitter/into_words.h"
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
  c.line("       tessaron --into DIR filename ...  (or -d DIR) splits into DIR; in DIR,");
  c.line("       {} stands for a record file's name, {.} for it without its extension;");
  c.line("       tessaron --help (or -h, /?) shows this text, --version the version.");
}

// A word taken for an option: it begins with "-", is no pattern (a word holding "*" or "?" is
// one wherever it stands, "-*.v2" among them) and names nothing on the disk. A "-q" or "-o out"
// typed in the hope that it works would otherwise be read as a record file or a bad word, after
// the run had made its marker and its report.
bool is_option(Run& r, const std::string& w) { return w.starts_with("-") && !has_wild(w) && !r.files.exists(w); }

// Refuses an option on standard error, with the status of a command line that cannot be run.
// The answering words are taken only in first place, and one that stands later says so.
int refuse_option(Run& r, const std::string& w) {
  const std::string shown = shown_name(w);
  const std::string what = is_answering_word(w) ? shown + " is taken only as the first word"
                           : is_into_word(w)    ? shown + " is taken only before the record files"
                                                : "unknown option " + shown;
  r.con.error_line("tessaron: " + what + "; tessaron --help shows the words it takes");
  return 2;
}

// The first option among the words from place `from` on, or none.
const std::string* first_option(Run& r, std::size_t from, bool trace_word_last) {
  const std::vector<std::string>& a = r.os.args;
  for (std::size_t k = from; k < a.size(); ++k) {
    // The trace word of a run is a later last word with "=" as its sixth character, whatever
    // else it holds.
    if (trace_word_last && k > 1 && k + 1 == a.size() && a[k].size() > 5 && a[k][5] == '=') break;
    if (is_option(r, a[k])) return &a[k];
  }
  return nullptr;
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

bool is_answering_word(const std::string& w) {
  return w == "--help" || w == "-h" || w == "/?" || w == "--version" || w == "--list" || w == "--list=csv";
}

// Only the first word is taken for one of these words, and only as written. A run's words (and
// the names after --list) are looked at for options, which no run takes.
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
    if (const std::string* o = first_option(r, 2, false)) return refuse_option(r, *o);
    const int status = list_blocks(r, std::vector<std::string>(a.begin() + 2, a.end()),
                                   w == "--list" ? ListingForm::Columns : ListingForm::Csv);
    return listing_written(r.con, status);
  }
  if (asks_where(a)) return std::nullopt;
  // Every word of a run is known before it makes anything: an option anywhere among them is
  // refused before the marker and the report are made.
  if (const std::string* o = first_option(r, 1, true)) return refuse_option(r, *o);
  return std::nullopt;
}

}  // namespace tessaron
