#include "splitter/block_listing.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/block_header.h"
#include "engine/block_scanner.h"
#include "engine/channel_fill.h"
#include "engine/record_reader.h"
#include "files/nextlu.h"
#include "listing/work_files.h"
#include "platform/dos/interpreter.h"
#include "platform/dos/listable_name.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "run.h"
#include "splitter/letter_case_line.h"
#include "splitter/reason_words.h"
#include "splitter/split_file.h"

namespace tessaron {

namespace {

// A record file to list: its name as the user sees it, and the name to open it by.
struct Entry {
  std::string shown, name;
};

// What the listing shows of one channel block.
struct Row {
  int block = 0, volume = 0;
  std::int32_t sta_chn = 0;
  long data_lines = 0;
  bool end_line = false;
  std::string first;  // header line 1 without its trailing blanks
};

// The files a word stands for. A word that names an existing file is that file (a shell may hand
// on a name that holds "*" or "?"); another word with "*" or "?" is a pattern for the regular
// files of its directory, in name order as the wildcard listing gives them (letter case aside,
// then as written), leaving out the files a run makes for its own work, as a split's pattern
// does; any other word is kept, so that opening it says what is wrong with it.
// A name that cannot stand on a line (a control character in it, or a blank at its end) is
// passed over with a message, as a split passes it over: a row could show it only as another
// name. A word that names a file is taken without its trailing blanks, as a split takes it.
void expand(Run& r, const std::string& word, std::vector<Entry>& out, int& status) {
  const auto take = [&](const std::string& name) {
    if (listable_name(name)) {
      out.push_back(Entry{name, name});
    } else {
      r.con.error_line(passed_over_text(name));
      status = std::max(status, 1);
    }
  };
  if (!has_wild(word) || r.files.exists(word)) {
    take(std::string(trimmed(word)));
    // A name typed in a letter case of no file but matching several says which one is listed.
    if (listable_name(trimmed(word))) {
      const std::string taken = letter_case_line(r.names, word);
      if (!taken.empty()) r.con.error_line(taken);
    }
    return;
  }
  // The files a pattern stands for are those the wildcard listing of a split gives, found in
  // the same kept listing of the directory and in the same order.
  std::vector<std::string> found = matching_files(r.names, word);
  std::erase_if(found, [](const std::string& name) { return is_work_file(last_part(name)); });
  if (found.empty()) {
    r.con.error_line("*No file matches " + shown_name(word));
    status = 2;
    return;
  }
  for (const std::string& name : found) take(name);
}

// A field of a CSV row: quoted when it holds a comma, a quote or a blank at either end (which
// some readers drop), with every quote doubled.
std::string csv_field(std::string_view s) {
  const bool quote = s.find_first_of(",\"") != std::string_view::npos || s.starts_with(' ') || s.ends_with(' ');
  if (!quote) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string left(std::string_view s, std::size_t width) { return fixed(s, std::max(width, s.size())); }

// Writes the heading and the rows in the chosen form. In columns the file names take the width
// of the longest (a path may be of any length, and a fixed width would cut it or push the rows
// apart), so that every later column stands at one place: FILE, BLOCK (5), VOL (3), STA-CHN (7),
// CHANNEL (10, the channel file's name), DATA (6, the data lines between the header and the end
// line, which has a column of its own), END ("yes" or "no"), then header line 1, free text of up
// to 80 characters and so last. The widths hold the largest values a record file can give (999
// blocks, three-digit channel numbers with a sign, 99,990 data lines), two blanks between
// columns. Messages about a file go among the diagnostics, never among the rows, so that rows
// taken into a file or a pipe are rows only.
class Printer {
 public:
  Printer(Console& con, ListingForm form, const std::vector<Entry>& entries) : con_(con), form_(form) {
    for (const Entry& e : entries) width_ = std::max(width_, e.shown.size());
  }
  void heading() {
    if (form_ == ListingForm::Csv) {
      con_.line("file,block,volume,station_channel,channel_file,data_lines,end_line,header_line_1");
    } else {
      con_.line(left("FILE", width_) + "  BLOCK  VOL  STA-CHN  CHANNEL       DATA  END  HEADER LINE 1");
    }
  }
  void row(const Entry& e, const Row& w) {
    const std::string chan = channel_file_name(w.sta_chn, w.volume);
    // Control characters of a header line are shown as "?", as in names: they would move a
    // terminal's cursor, and a line end would break a row in two.
    const std::string first = shown_name(w.first);
    if (form_ == ListingForm::Csv) {
      con_.line(csv_field(e.shown) + "," + std::to_string(w.block) + "," + std::to_string(w.volume) + "," +
                std::to_string(w.sta_chn) + "," + chan + "," + std::to_string(w.data_lines) + "," +
                (w.end_line ? "yes" : "no") + "," + csv_field(first));
    } else {
      con_.line(left(e.shown, width_) + "  " + right_field(w.block, 5) + "  " + right_field(w.volume, 3) + "  " +
                right_field(w.sta_chn, 7) + "  " + left(chan, 10) + "  " + right_field(w.data_lines, 6) + "  " +
                (w.end_line ? "yes" : "no ") + "  " + first);
    }
  }

 private:
  Console& con_;
  ListingForm form_;
  std::size_t width_ = 4;
};

// Closes the listing's unit however the reading of a file ends.
struct UnitCloser {
  Run& r;
  std::int32_t unit;
  ~UnitCloser() { r.files.close(unit); }
};

// Reads one record file as the splitter reads it and lists its blocks. The listing of a file
// ends where a split of it would end, and says why when that is not the end of a sound file;
// false then.
bool list_file(Run& r, std::int32_t unit, const Entry& e, Printer& out) {
  bool sound = true;
  const auto problem = [&](const std::string& text) {
    r.con.error_line("*" + e.shown + ": " + text);
    sound = false;
  };
  const IoStatus opened = r.files.open(unit, e.name, OpenStatus::Old, Position::Start, Access::Read);
  if (opened != IoStatus::Ok) {
    problem("cannot be read: " + reason_words(opened, Purpose::Read));
    return sound;
  }
  const UnitCloser closer{r, unit};
  ReadStream* in = r.files.stream(unit);
  if (!in) {
    problem("cannot be read: " + reason_words(IoStatus::NotOpen, Purpose::Read));
    return sound;
  }
  // The blocks are read by the split's own scanner, so that the listing ends where a split
  // would; a few windows of the split's size are all that is held of the file.
  WindowPool windows(3, SplitState{}.window);
  RecordReader reader(*in, windows);
  BlockScanner scan(reader);

  for (;;) {
    const BlockHead h = scan.next_header();
    const std::string block = std::to_string(h.block);
    switch (h.kind) {
      case BlockHead::Kind::Block:
        break;
      case BlockHead::Kind::ReadError:
        problem("read error in the header of block " + block + ", I/O status " + std::to_string(io_number(h.status)));
        return sound;
      case BlockHead::Kind::Tail:
        // What follows the last end-of-channel line ends the file; lines there that are not
        // blank are a block cut short.
        if (h.block == 1 && h.lines == 0) {
          problem("empty, not a record file");
        } else if (h.block == 1) {
          problem("ends within the header of its first channel block, not a record file");
        } else if (h.cut) {
          problem(std::to_string(h.lines) + " line" + (h.lines == 1 ? "" : "s") +
                  " after the last channel block, too few for a channel block");
        }
        return sound;
      case BlockHead::Kind::TooMany:
        problem("more than " + std::to_string(kMaxBlocksPerFile) +
                " channel blocks, more than a split takes; the rest is not listed");
        return sound;
      case BlockHead::Kind::NotRecord:
        problem("block " + block +
                ": header line 1 names no volume (RAW, UNCORRECTED, CORRECTED or RESPONSE), not a record file");
        return sound;
      case BlockHead::Kind::BadStation:
        problem("block " + block + ", header line " + std::to_string(h.station_line) + ": station-channel field \"" +
                shown_name(h.bad_field) + "\" is not a number");
        return sound;
    }

    const BlockBody body = scan.read_body(false);
    if (body.end == BlockBody::End::ReadError) {
      problem("read error at line " + std::to_string(body.line) + " of block " + block + ", I/O status " +
              std::to_string(io_number(body.status)));
      return sound;
    }
    Row w;
    w.block = h.block;
    w.volume = h.volume;
    w.sta_chn = h.sta_chn;
    w.first = std::string(trimmed(scan.header(1)));
    w.data_lines = body.data_lines;
    w.end_line = body.end == BlockBody::End::EndLine;
    out.row(e, w);
    if (w.end_line) continue;
    if (body.end == BlockBody::End::EndOfFile) {
      problem("block " + block + " ends without its end-of-channel line (\"/&\")");
    } else {
      problem("block " + block + " has no end-of-channel line within its first " + std::to_string(kMaxBlockLine) +
              " lines; the rest is not listed");
    }
    return sound;
  }
}

}  // namespace

int list_blocks(Run& r, const std::vector<std::string>& words, ListingForm form) {
  if (words.empty()) {
    r.con.error_line("*tessaron --list: name the record files to list, or give a pattern such as '*.v2'");
    return 2;
  }
  int status = 0;
  std::vector<Entry> entries;
  for (const std::string& w : words) expand(r, w, entries, status);
  Printer out(r.con, form, entries);
  out.heading();
  const std::int32_t unit = nextlu(r);
  for (const Entry& e : entries)
    if (!list_file(r, unit, e, out)) status = std::max(status, 1);
  return status;
}

}  // namespace tessaron
