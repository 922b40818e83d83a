#include "splitter/split_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "calendar/file_dates.h"
#include "diagnostics/mesag.h"
#include "diagnostics/nerrmsg.h"
#include "files/console_questions.h"
#include "files/open_file.h"
#include "platform/fields.h"
#include "platform/free_form.h"
#include "platform/stop.h"
#include "platform/text.h"
#include "run.h"
#include "splitter/block_header.h"
#include "splitter/dating.h"
#include "splitter/split_report.h"

namespace tessaron {

namespace {

constexpr int kMaxBlocks = kMaxBlocksPerFile;
constexpr int kMaxLine = kMaxBlockLine;  // the last line of a block: its end-of-channel line comes by then
constexpr int kHeaderLines = kBlockHeaderLines;
constexpr std::size_t kLineLen = kRecordLineLen;

// Closes the input and channel units when a split ends, however it ends: a stop of the run
// passes through here on its way out, and what was written of a channel file stays on disk.
struct UnitCloser {
  Run& r;
  std::int32_t in_unit, chan_unit;
  ~UnitCloser() {
    r.files.close(chan_unit);
    r.files.close(in_unit);
  }
};

// The splitter's own stops: the stop text goes into the report as well as onto the screen, so
// that the report ends with the words that ended the run. A channel file that was being written
// (chan, empty when none was) is named first as incomplete: it stays on the disk as far as it
// was written, and whoever reads the report or the screen must not take it for a whole channel.
[[noreturn]] void stop_split(Run& r, std::string_view chan, const std::string& text = kDefaultStopText) {
  if (!chan.empty()) mesag(r, "*Channel file " + std::string(trimmed(chan)) + " is incomplete", kToBoth);
  mesag(r, text, kToFile);
  throw Stop(text);
}

// True when one of the lines is not blank.
bool any_text(const std::string* lines, int n) {
  for (int i = 0; i < n; ++i)
    if (sig_len(lines[i]) > 0) return true;
  return false;
}

// A channel file that cannot be written in full (a full disk, a file-size limit) ends the run
// with a message naming it, rather than leaving a short file that looks complete.
void check_write(Run& r, int status, std::int32_t chan_unit, std::string_view chan) {
  if (status == 0) return;
  r.files.close(chan_unit);
  fatal_error(r, "*Err writing channel file " + std::string(trimmed(chan)) + ", I/O status " + std::to_string(status) +
               "; stop");
}

// The station-channel number of a block; a field that is not a number ends the run with a
// message that names the record file and shows the field.
std::int32_t station_number(Run& r, std::string_view name, int header_line, std::string_view line) {
  std::string_view field;
  if (const auto v = station_channel(line, field)) return *v;
  fatal_error(r, "*Err in " + std::string(trimmed(name)) + ", header line " + std::to_string(header_line) +
               ": station-channel field \"" + std::string(field) + "\" is not a number");
}

}  // namespace

// One pass over the record file: each block's 10 header lines are held, its data lines are copied
// one at a time through a single 80-character line, and nothing of a block is kept after it.
std::string split_file(Run& r, std::string_view in_name, std::int32_t in_unit, std::int32_t chan_unit,
                       std::int32_t ktest, ChannelChoice& choice) {
  // The name whole (a path of any length), shown at least 12 characters wide.
  const std::string name = fixed(in_name, std::max<std::size_t>(12, trimmed(in_name).size()));
  show(r.con, FreeForm().t("Read file ").t(name));

  std::int32_t ierr = 0;
  opnfil(r, in_unit, name, "input", kOpenOrStop, ierr);
  const UnitCloser closer{r, in_unit, chan_unit};

  std::string file_date(8, ' '), file_time(9, ' ');
  std::int16_t date_err = 0;
  fildat(r, name, file_date, file_time, 24, date_err);

  std::string hdr[kHeaderLines];
  for (std::string& h : hdr) h.assign(kLineLen, ' ');
  bool crlf = false;  // channel files end their lines as the record file's first line ends

  const std::string_view bare = trimmed(name);
  std::string shortfall;  // what of this file was not split as asked; empty when all was
  for (int block = 1;; ++block) {
    int st = 0;
    int got = 0;  // header lines read of this block
    while (got < kHeaderLines && (st = r.files.read_line(in_unit, hdr[got])) == 0) {
      if (block == 1 && got == 0) crlf = r.files.last_crlf(in_unit);
      ++got;
    }
    if (st != 0) {
      if (st > 0 || block == 1) {
        mesag(r, "Err reading input file", kToBoth);
        return std::string(bare) + " not read";
      }
      // What follows the last end-of-channel line (nothing, or fewer than 10 lines) ends the file.
      // Blank lines there are nothing; lines with text are a block cut short, which is said.
      if (any_text(hdr, got)) {
        mesag(r, "*File " + std::string(bare) + " ends in " + std::to_string(got) +
                     " line(s) that make no whole channel block",
              kToBoth);
        shortfall = std::string(bare) + " ends in a cut block";
      }
      if (choice.all_channels) write_report_line(r, name, file_date, file_time, block - 1);
      if (choice.selective && choice.found < choice.n_requested) {
        r.con.line("*File searched, Station Channel" + right_field(choice.wanted, 3) + " not found*");
        shortfall = "channel " + std::to_string(choice.wanted) + " not found in " + std::string(bare);
      }
      return shortfall;
    }
    // A file of more blocks than can be counted stops before the first of them is split, rather
    // than losing every later block without a word.
    if (block > kMaxBlocks)
      fatal_error(r, "*Err in " + std::string(bare) + ": more than " + std::to_string(kMaxBlocks) +
                   " channel blocks; stop");

    const int ivol = block_volume(hdr[0]);
    if (ivol < 0) stop_split(r, "", "Err - input file not a MOLV v0, v1, v2 or v3 file");

    const int sc_line = station_line(ivol);
    const std::string_view sc = hdr[sc_line - 1];
    const std::int32_t sta_chn = station_number(r, name, sc_line, sc);

    if (ktest >= 1) show(r.con, FreeForm().t("iVol,StaChn=").i(ivol).i(sta_chn).t(" Txthdr(iline)=").t(sc));

    const bool write = choice.all_channels || (choice.selective && sta_chn == choice.wanted);
    std::string chan;
    if (write) {
      chan = channel_file_name(sta_chn, ivol);
      if (file_exists(r, chan)) fatal_error(r, "File " + chan + " already exists, stop");
      // The channel file is created new, in one step with the test that its name is free: a file
      // made since the test above (by another process), or a link of the name, one that leads
      // nowhere included, makes the open fail, and nothing is written over or through it. Any
      // other failure is the opener's to report, in its words; it then stops the run.
      const int cs = r.files.open(chan_unit, chan, OpenStatus::New, Position::Start, Access::Write);
      if (cs == EEXIST) fatal_error(r, "File " + chan + " already exists, stop");
      if (cs != 0) opnfil(r, chan_unit, chan, "output", kAskOrStop, ierr);
      r.files.set_crlf(chan_unit, crlf);
      show(r.con, FreeForm().t("  File ").t(trimmed(chan)).t(" being written."));
      for (const std::string& h : hdr) check_write(r, r.files.write_line(chan_unit, h), chan_unit, chan);
    }

    bool ended = false;
    for (int iline = kHeaderLines + 1; iline <= kMaxLine && !ended; ++iline) {
      // A data line is copied from where the file layer holds it: its first 80 characters,
      // without trailing blanks.
      std::string_view line;
      st = r.files.read_view(in_unit, kLineLen, line);
      if (st < 0) {
        mesag(r, "End-of-chn flag not found.", kToBoth);
        stop_split(r, chan);
      }
      if (st > 0) {
        mesag(r, "Read err at line" + right_field(iline, 6), kToBoth);
        stop_split(r, chan);
      }
      if (ktest >= 1 && iline == 41) show(r.con, FreeForm().t(fixed(line, kLineLen)));
      if (write) check_write(r, r.files.write_line(chan_unit, trimmed(line)), chan_unit, chan);
      ended = line.starts_with("/&");
    }
    // A block has its end-of-channel line by line 100000. One that runs on is no block to cut
    // there: its rest would be read as a new block.
    if (!ended) {
      mesag(r, "*Err in " + std::string(bare) + ": block " + std::to_string(block) +
                   " has no end-of-channel line within " + std::to_string(kMaxLine) + " lines",
            kToBoth);
      stop_split(r, chan);
    }

    if (write) {
      check_write(r, r.files.close(chan_unit), chan_unit, chan);
      date_channel_file(r, chan, file_date, file_time);
      if (choice.selective) {
        ++choice.found;
        // The rest of the input is not read once every requested channel has been written.
        const std::int32_t asked = std::min<std::int32_t>(choice.n_requested, kMaxRequested);
        if (choice.found >= asked) return shortfall;
        choice.wanted = choice.requested[choice.found];
      }
    }
  }
}

}  // namespace tessaron
