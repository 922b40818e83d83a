#include "diagnostics/cmd_line.h"

#include <algorithm>

#include "diagnostics/end_run.h"
#include "diagnostics/mesag.h"
#include "platform/console.h"
#include "platform/text/text.h"
#include "run.h"

namespace tessaron {

namespace {

constexpr std::size_t kWordLen = 35;   // the first word is compared with "where?" in this many
constexpr std::size_t kPathLen = 150;  // the executable path as "where?" shows it without one of its own

// The program name: the part of the path after its last directory separator, up to its last
// "." when that lies after the separator. On this platform "/" separates directories as "\"
// does, so /usr/local/bin/tessaron is named tessaron.
std::string program_name(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/");
  const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  std::size_t end = path.size();
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot >= start) end = dot;
  return std::string(path.substr(start, end - start));
}

// Whether the shell takes c as it stands in a word: letters, digits, the punctuation that means
// nothing to it, and the bytes of names beyond ASCII. "*" and "?" are taken as they stand too,
// though a shell would expand them: a pattern is this program's own word, and it shows in the
// record as typed ("tessaron *.v2").
bool plain(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-.,/:=@%+^*?").find(c) != std::string_view::npos;
}

// A command word as the shell would take it back: as it stands when it holds only plain
// characters, else between single quotes (a quote in it as '\''), and with $'...' where it holds
// a line end or another control character, which then shows as an escape, so that the record
// stays one line. Inside $'...' a backslash and a quote are escaped too, and a control character
// other than a tab, a line end or a CR is written in three octal digits: a shell reads no more
// digits than that, where after "\x" some read every hexadecimal digit that follows ("\x1bA").
std::string shell_word(std::string_view word) {
  if (std::all_of(word.begin(), word.end(), plain)) return std::string(word);
  const bool control =
      std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  std::string out = control ? "$'" : "'";
  for (const char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (control && (u < 0x20 || u == 0x7f || c == '\\' || c == '\'')) {
      if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\\' || c == '\'') {
        (out += '\\') += c;
      } else {
        out += '\\';
        for (const int shift : {6, 3, 0}) out += static_cast<char>('0' + ((u >> shift) & 7));
      }
    } else if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

bool asks_where(const std::vector<std::string>& args) {
  return args.size() >= 2 && trimmed(fixed(args[1], kWordLen)) == "where?";
}

void answer_where(Run& r) {
  const std::vector<std::string>& args = r.os.args;
  if (!asks_where(args)) return;
  const std::string path = fixed(args[0], kPathLen);
  r.con.line("");
  screen_line(r.con, "Executable location:  " + (r.os.exe_path.empty() ? std::string(trimmed(path)) : r.os.exe_path));
  end_run(r, kDefaultStopText, Reach::Screen);
}

double cmd_line(Run& r, std::int32_t& nargs, std::string& line) {
  const std::vector<std::string>& args = r.os.args;
  nargs = static_cast<std::int32_t>(args.empty() ? 0 : args.size() - 1);

  // The program's path and every word are taken whole, and the line is as long as they make it
  // (at least the caller's length, blank padded): a record of the command that cut a long path
  // or left out the last files of a shell's list would not name what the run split.
  const std::string_view path = args.empty() ? std::string_view() : trimmed(args[0]);
  if (path.empty()) mesag(r, "Err in getarg0 in cmd_line", kToBoth);
  // The program's name is a word of the line like every other: a name holding a blank or a line
  // end is quoted, so that the record stays one line that can be pasted back.
  std::string rebuilt = shell_word(program_name(path));
  // A run into a directory names it first, as one directory: the record is a command that
  // gives that directory's run again.
  if (!r.os.into_dir.empty()) rebuilt += " --into " + shell_word(r.os.into_dir);

  for (std::int32_t k = 1; k <= nargs; ++k) {
    const std::string_view word = trimmed(args[static_cast<std::size_t>(k)]);
    if (word.empty()) mesag(r, "Err in getarg in cmd_line", kToBoth);
    if (k == 1 && word == "where?") answer_where(r);
    rebuilt += ' ';
    rebuilt += shell_word(word);
  }
  line = fixed(rebuilt, std::max(line.size(), rebuilt.size()));
  return 0.1;
}

}  // namespace tessaron
