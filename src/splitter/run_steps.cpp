#include "splitter/run_steps.h"

#include "diagnostics/end_run.h"
#include "diagnostics/failure_line.h"
#include "diagnostics/interrupted.h"
#include "diagnostics/mesag.h"
#include "files/console_questions.h"
#include "files/open_file.h"
#include "platform/stop.h"
#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"
#include "run.h"
#include "splitter/dating.h"
#include "splitter/split_report.h"

namespace tessaron {

namespace {

// The splitter's own stops: the stop text goes into the report as well as onto the screen, so
// that the report ends with the words that ended the run. A channel file that was being written
// (chan, empty when none was) is named first as incomplete: it stays on the disk as far as it
// was written, and whoever reads the report or the screen must not take it for a whole channel.
// cause: the words that said what went wrong, when the stop text is not they.
[[noreturn]] void stop_split(Run& r, std::string_view chan, const std::string& text = kDefaultStopText,
                             std::string_view cause = {}) {
  note_cause(r, cause);
  if (!chan.empty()) mesag(r, "*Channel file " + std::string(trimmed(chan)) + " is incomplete", kToBoth);
  end_run(r, text, Reach::ScreenAndReport);
}

// A channel file that cannot be written in full (a full disk, a file-size limit) ends the run
// with a message naming it, rather than leaving a short file that looks complete.
void check_write(Run& r, IoStatus status, std::int32_t chan_unit, std::string_view chan) {
  if (status == IoStatus::Ok) return;
  r.files.close(chan_unit);
  end_run(r,
          "*Err writing channel file " + std::string(trimmed(chan)) + ", I/O status " +
              std::to_string(io_number(status)) + "; stop",
          Reach::Error);
}

}  // namespace

void RunSteps::between() { stop_if_interrupted(r_); }

void RunSteps::act(const SplitStep& s) {
  std::visit([this](const auto& x) { act(x); }, s);
}

void RunSteps::act(const step::ReadFailed&) {
  mesag(r_, "Err reading input file", kToBoth);
  shortfall_ = std::string(trimmed(s_.name)) + " not read";
}

void RunSteps::act(const step::FileEnd& e) {
  const std::string bare(trimmed(s_.name));
  // Blank lines after the last block are nothing; lines with text are a block cut short.
  if (e.cut) {
    mesag(r_, "*File " + bare + " ends in " + std::to_string(e.lines) + " line(s) that make no whole channel block",
          kToBoth);
    shortfall_ = bare + " ends in a cut block";
  }
  if (choice_.all_channels) write_report_line(r_, s_.name, s_.date, s_.time, e.blocks);
  if (choice_.selective() && choice_.found < choice_.n_requested) {
    r_.con.line("*File searched, Station Channel" + right_field(choice_.wanted, 3) + " not found*");
    shortfall_ = "channel " + std::to_string(choice_.wanted) + " not found in " + bare;
  }
}

// A file of more blocks than can be counted stops before the first of them is split, rather
// than losing every later block without a word.
void RunSteps::act(const step::TooManyBlocks&) {
  end_run(r_,
          "*Err in " + std::string(trimmed(s_.name)) + ": more than " + std::to_string(kMaxBlocksPerFile) +
              " channel blocks; stop",
          Reach::Error);
}

void RunSteps::act(const step::NotRecord&) { stop_split(r_, "", "Err - input file not a MOLV v0, v1, v2 or v3 file"); }

// A field that is not a number ends the run with a message that names the record file and
// shows the field.
void RunSteps::act(const step::BadStation& b) {
  std::string_view field;
  station_channel(b.text, field);
  end_run(r_,
          "*Err in " + std::string(trimmed(s_.name)) + ", header line " + std::to_string(b.line) +
              ": station-channel field \"" + std::string(field) + "\" is not a number",
          Reach::Error);
}

void RunSteps::act(const step::Trace& t) {
  show(r_.con, FreeForm().t("iVol,StaChn=").i(t.volume).i(t.sta_chn).t(" Txthdr(iline)=").t(t.text));
}

void RunSteps::act(const step::Line41& l) { show(r_.con, FreeForm().t(l.text)); }

void RunSteps::act(const step::Exists& e) { end_run(r_, "File " + e.chan + " already exists, stop", Reach::Error); }

void RunSteps::act(const step::Open& o) {
  const std::int32_t unit = s_.chan_unit;
  if (o.file) {
    // The file made ahead for the block becomes the unit's, with what was written into it.
    r_.files.adopt(unit, o.chan, o.file->hand_over());
  } else {
    // It could not be made, ahead or at its turn: the open is tried once more, for the words of
    // the failure. The channel file is created new, in one step with the test that its name is
    // free: a file made since the test (by another process), or a link of the name, one that
    // leads nowhere included, makes the open fail, and nothing is written over or through it.
    // Any other failure is told in the opener's words, with its cause; the opener is not asked
    // to open the file itself, which would write over one that another process made meanwhile.
    const IoStatus cs = r_.files.open(unit, o.chan, OpenStatus::New, Position::Start, Access::Write);
    if (cs.is(IoStatus::Exists)) end_run(r_, "File " + o.chan + " already exists, stop", Reach::Error);
    if (cs != IoStatus::Ok) opnfil_write_failed(r_, unit, o.chan, cs);
    // Should it open now, nothing of the block was written into it: the run stops with the
    // cause for which it could not be made at its turn.
    check_write(r_, o.made, unit, o.chan);
  }
  r_.files.set_crlf(unit, o.crlf);
  r_.failure.writing = std::string(trimmed(o.chan));
  show(r_.con, FreeForm().t("  File ").t(trimmed(o.chan)).t(" being written."));
}

void RunSteps::act(const step::Close& c) {
  check_write(r_, c.file->wait(), s_.chan_unit, c.chan);
  check_write(r_, r_.files.close(s_.chan_unit), s_.chan_unit, c.chan);
  r_.failure.writing.clear();
  date_channel_file(r_, dating_, c.chan, s_.date, s_.time, s_.fold, s_.year);
  choice_.move_to(c.after);
}

// A stop inside a block: a channel file that could not be written is reported as such; else
// the words of the stop, with the channel file that stays incomplete named.
void RunSteps::act(const step::BlockStop& b) {
  if (b.file) check_write(r_, b.file->wait(), s_.chan_unit, b.chan);
  std::string said;
  switch (b.body.end) {
    case BlockBody::End::EndOfFile:
      said = "End-of-chn flag not found.";
      break;
    case BlockBody::End::ReadError:
      said = "Read err at line" + right_field(b.body.line, 6);
      break;
    case BlockBody::End::NoEndLine:
      // A block has its end-of-channel line by line 100000. One that runs on is no block to cut
      // there: its rest would be read as a new block.
      said = "*Err in " + std::string(trimmed(s_.name)) + ": block " + std::to_string(b.block) +
             " has no end-of-channel line within " + std::to_string(kMaxBlockLine) + " lines";
      break;
    case BlockBody::End::EndLine:
      break;
  }
  if (!said.empty()) mesag(r_, said, kToBoth);
  stop_split(r_, b.chan, kDefaultStopText, said);
}

}  // namespace tessaron
