#include "splitter/split_file.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
#include "splitter/channel_fill.h"
#include "splitter/dating.h"
#include "splitter/record_reader.h"
#include "splitter/split_report.h"
#include "splitter/splitter.h"

namespace tessaron {

namespace {

constexpr int kMaxBlocks = kMaxBlocksPerFile;
constexpr int kMaxLine = kMaxBlockLine;  // the last line of a block: its end-of-channel line comes by then
constexpr int kHeaderLines = kBlockHeaderLines;
constexpr std::size_t kLineLen = kRecordLineLen;

// What a split holds of the record file at most: 12 windows (of 256 KiB, as the run's split
// state has them). A window is large enough that reading it costs one call and its lines go to
// a channel file in a few writes; twelve of them keep two or three channel files of a megabyte
// in flight beside the one being read, which is what the workers need to keep up with the
// reader, while the whole split stays within a few megabytes. A long channel is written by one
// worker at a time, so its writes are as large as the windows: 256 KiB took 5-15 % less time
// than 128 KiB there.
constexpr std::size_t kWindows = 12;
constexpr std::size_t kLeastWindow = 4 * (kRecordLineLen + 2);
// Channel files written ahead of their turn at most: each holds an open file and its pieces.
constexpr int kAhead = 16;
// Below this much room on the disk, channel files are written one at a time, in their turn: a
// file written ahead could otherwise take the room that an earlier one needs, and the disk
// would fill up at another file than it does when the files are written one after the other.
// Well above what the windows in flight and a report can take.
constexpr std::uint64_t kTightRoom = 64ull << 20;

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

// True when one of the lines holds text. Blanks are nothing, and so is the end-of-file mark
// (Ctrl-Z) that DOS programs put after the last line of a text file.
bool any_text(const std::string* lines, int n) {
  for (int i = 0; i < n; ++i)
    if (lines[i].find_first_not_of(" \x1a") != std::string::npos) return true;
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


// One split of a record file. The record file is read once, on the run's thread, and each
// channel file is filled by a job on the worker pool from the windows the reader holds; so
// several channel files are written at once while the file is read. What the run shows and
// does (screen and report lines, the opens, closes and dating of channel files, the stops) is
// kept in a list of steps and done in the order of the blocks, each close only once its file is
// complete, so that all of it happens exactly as in a split that writes one file after the
// other. A channel file is made when its block is read but stays out of the run's sight until
// the step that opens it; files whose step never comes, because the run stopped first, are
// removed again.
class Split {
 public:
  bool last_file = false;  // the run's last record file
  Split(Run& r, std::string name, std::int32_t chan_unit, std::int32_t ktest,
        ChannelChoice& choice, std::string file_date, std::string file_time, int fold, ReadStream& in,
        bool small)
      : r_(r), name_(std::move(name)), bare_(trimmed(name_)), chan_unit_(chan_unit), ktest_(ktest),
        choice_(choice), date_(std::move(file_date)), time_(std::move(file_time)), fold_(fold),
        pool_(small ? no_workers_ : workers(r)), windows_(window_count(pool_), window_size(r, pool_)), reader_(in, windows_) {
    reader_.between = [this] { between_windows(); };
    // With a worker to spare, the record file is read ahead on one.
    if (pool_.threads() >= 2 && r.splitter().split_state().read_ahead) reader_.read_ahead_on(pool_);
  }

  // However the split ends, no job is left writing, and files made ahead whose turn never came
  // are removed.
  ~Split() {
    for (const auto& j : jobs_) {
      j->abandon();
      j->finish();
    }
    for (const auto& j : jobs_) j->wait();
    r_.files.discard_ahead();
  }
  Split(const Split&) = delete;
  Split& operator=(const Split&) = delete;

  std::string run();

 private:
  struct Step {
    std::function<void()> act;
    std::shared_ptr<ChannelJob> job;  // the step waits for this job to be done
  };
  // With one thread, fewer and larger windows. The lines of a window are written before the
  // next one is read, so the reader holds two windows at most (the one it reads from and the
  // next, which takes over the start of a line that the first holds only part of), and a third
  // is to spare. A window of a megabyte makes writes of up to that size, which the file system
  // takes at a lower cost per byte than writes of a quarter of it, while the two windows in use
  // keep the split's peak within a few megabytes.
  static std::size_t window_count(const WorkerPool& pool) { return pool.threads() >= 2 ? kWindows : 3; }
  static std::size_t window_size(Run& r, const WorkerPool& pool) {
    const std::size_t w = std::max(r.splitter().split_state().window, kLeastWindow);
    return pool.threads() >= 2 || w != SplitState{}.window ? w : 4 * w;
  }
  static WorkerPool& workers(Run& r) {
    SplitState& s = r.splitter().split_state();
    if (!s.pool) s.pool = std::make_shared<WorkerPool>(pool_workers(r.os.env));
    return *s.pool;
  }
  void later(std::function<void()> act, std::shared_ptr<ChannelJob> job = nullptr) {
    steps_.push_back(Step{std::move(act), std::move(job)});
  }
  // Does the steps in order: those that can be done without waiting, or (all) every one.
  void catch_up(bool all) {
    while (!steps_.empty()) {
      if (!all && steps_.front().job && !steps_.front().job->done()) return;
      step();
    }
  }
  // Does the first step, waiting for its job if need be.
  void step() {
    std::function<void()> act = std::move(steps_.front().act);
    steps_.pop_front();
    act();
  }
  // Does steps until at most n channel files are open ahead.
  void catch_up_to(int n) {
    while (open_ahead_ > n && !steps_.empty()) step();
  }
  bool tight() { return r_.os.disk.room(".") < kTightRoom; }
  void between_windows() {
    catch_up(false);
    // The block being read may write ahead of the earlier ones only where the disk has room.
    const int mine = current_ ? 1 : 0;
    if (open_ahead_ > mine && tight()) catch_up_to(mine);
  }
  std::shared_ptr<ChannelJob> open_channel(const std::string& chan, bool crlf, const std::string* hdr);
  void stop_in_block(const std::shared_ptr<ChannelJob>& job, const std::string& chan, std::string text);

  Run& r_;
  const std::string name_;
  const std::string_view bare_;
  const std::int32_t chan_unit_, ktest_;
  ChannelChoice& choice_;
  const std::string date_, time_;
  const int fold_;  // 1: the record file was written in the later of two instants of its local time
  WorkerPool no_workers_{0};  // every job done at once on the run's thread, for a small file
  WorkerPool& pool_;
  WindowPool windows_;
  RecordReader reader_;
  std::deque<Step> steps_;
  std::vector<std::shared_ptr<ChannelJob>> jobs_;
  int open_ahead_ = 0;       // channel files made whose close step has not yet been done
  bool current_ = false;     // the block being read is written
  std::string shortfall_;    // what of this file was not split as asked; empty when all was
};

// Makes the channel file of a block and starts its job with the 10 header lines; null when the
// file cannot be made, which the open step then reports as the opener does.
std::shared_ptr<ChannelJob> Split::open_channel(const std::string& chan, bool crlf, const std::string* hdr) {
  // Not too many files ahead, and none where the disk is close to full.
  catch_up_to(kAhead - 1);
  if (open_ahead_ > 0 && tight()) catch_up_to(0);
  int status = 0;
  WriteStream* out = r_.files.open_ahead(chan, status);
  if (!out) return nullptr;
  // Where the pieces of a channel file may go to their own places, below the tight room they go
  // in order.
  const FillPlan plan{out, crlf, r_.splitter().split_state().spread, [this] { return tight(); }};
  auto job = std::make_shared<ChannelJob>(pool_, windows_, plan);
  jobs_.push_back(job);
  ++open_ahead_;
  Piece head;
  for (int i = 0; i < kHeaderLines; ++i) head.text.append(hdr[i]).append(crlf ? "\r\n" : "\n");
  job->add(std::move(head));
  return job;
}

// A stop inside a block: a channel file that could not be written is reported as such; else
// the words of the stop, with the channel file that stays incomplete named.
void Split::stop_in_block(const std::shared_ptr<ChannelJob>& job, const std::string& chan, std::string text) {
  later(
      [this, job, chan, text = std::move(text)] {
        if (job) check_write(r_, job->wait(), chan_unit_, chan);
        if (!text.empty()) mesag(r_, text, kToBoth);
        stop_split(r_, chan);
      },
      job);
}

std::string Split::run() {
  std::string hdr[kHeaderLines];
  for (std::string& h : hdr) h.assign(kLineLen, ' ');
  bool crlf = false;  // channel files end their lines as the record file's first line ends
  // The channel choice as it will stand when each block's turn comes; the run's own choice moves
  // on in the steps.
  ChannelChoice ahead = choice_;
  std::string_view line;

  for (int block = 1;; ++block) {
    int st = 0;
    int got = 0;  // header lines read of this block
    while (got < kHeaderLines && (st = reader_.next(line)) == 0) {
      assign(hdr[got], line);
      if (block == 1 && got == 0) crlf = reader_.last_crlf();
      ++got;
    }
    if (st != 0) {
      if (st > 0 || block == 1) {
        later([this] {
          mesag(r_, "Err reading input file", kToBoth);
          shortfall_ = std::string(bare_) + " not read";
        });
        break;
      }
      // What follows the last end-of-channel line (nothing, or fewer than 10 lines) ends the file.
      // Blank lines there are nothing; lines with text are a block cut short, which is said.
      const bool cut = any_text(hdr, got);
      later([this, cut, got, blocks = block - 1] {
        if (cut) {
          mesag(r_, "*File " + std::string(bare_) + " ends in " + std::to_string(got) +
                        " line(s) that make no whole channel block",
                kToBoth);
          shortfall_ = std::string(bare_) + " ends in a cut block";
        }
        if (choice_.all_channels) write_report_line(r_, name_, date_, time_, blocks);
        if (choice_.selective() && choice_.found < choice_.n_requested) {
          r_.con.line("*File searched, Station Channel" + right_field(choice_.wanted, 3) + " not found*");
          shortfall_ = "channel " + std::to_string(choice_.wanted) + " not found in " + std::string(bare_);
        }
      });
      break;
    }
    // A file of more blocks than can be counted stops before the first of them is split, rather
    // than losing every later block without a word.
    if (block > kMaxBlocks) {
      later([this] {
        fatal_error(r_, "*Err in " + std::string(bare_) + ": more than " + std::to_string(kMaxBlocks) +
                      " channel blocks; stop");
      });
      break;
    }

    const int ivol = block_volume(hdr[0]);
    if (ivol < 0) {
      later([this] { stop_split(r_, "", "Err - input file not a MOLV v0, v1, v2 or v3 file"); });
      break;
    }
    const int sc_line = station_line(ivol);
    const std::string sc = hdr[sc_line - 1];
    std::string_view bad_field;
    const std::optional<std::int32_t> number = station_channel(sc, bad_field);
    if (!number) {
      later([this, sc_line, sc] { station_number(r_, name_, sc_line, sc); });
      break;
    }
    const std::int32_t sta_chn = *number;
    if (ktest_ >= 1)
      later([this, ivol, sta_chn, sc] {
        show(r_.con, FreeForm().t("iVol,StaChn=").i(ivol).i(sta_chn).t(" Txthdr(iline)=").t(sc));
      });

    const bool write = ahead.all_channels || (ahead.selective() && sta_chn == ahead.wanted);
    std::string chan;
    std::shared_ptr<ChannelJob> job;
    if (write) {
      chan = channel_file_name(sta_chn, ivol);
      // A file of that name made earlier in the run exists by the time this block's turn comes.
      if (file_exists(r_, chan) || r_.files.is_ahead(chan)) {
        later([this, chan] { fatal_error(r_, "File " + chan + " already exists, stop"); });
        break;
      }
      job = open_channel(chan, crlf, hdr);
      later([this, chan, crlf, made = job != nullptr] {
        // The channel file is created new, in one step with the test that its name is free: a
        // file made since the test above (by another process), or a link of the name, one that
        // leads nowhere included, makes the open fail, and nothing is written over or through
        // it. Any other failure is the opener's to report, in its words; it then stops the run.
        // The file made ahead for the block is the one this open takes over.
        const int cs = r_.files.open(chan_unit_, chan, OpenStatus::New, Position::Start, Access::Write);
        if (cs == EEXIST) fatal_error(r_, "File " + chan + " already exists, stop");
        std::int32_t ierr = 0;
        if (cs != 0) opnfil(r_, chan_unit_, chan, "output", kAskOrStop, ierr);
        // Should the file open at its turn although it could not be made ahead, nothing of the
        // block was written into it.
        if (!made) check_write(r_, EIO, chan_unit_, chan);
        r_.files.set_crlf(chan_unit_, crlf);
        show(r_.con, FreeForm().t("  File ").t(trimmed(chan)).t(" being written."));
      });
      if (!job) break;
      current_ = true;
      reader_.copy_into(job.get());
    }

    bool ended = false;
    int iline = kHeaderLines + 1;
    // With the trace on, line 41 is shown: the lines up to it are read one by one.
    for (; ktest_ >= 1 && iline <= std::min(41, kMaxLine); ++iline) {
      st = reader_.next(line);
      if (st != 0) break;
      if (iline == 41) later([this, shown = fixed(line, kLineLen)] { show(r_.con, FreeForm().t(shown)); });
      if (line.starts_with("/&")) {
        ended = true;
        break;
      }
    }
    if (st == 0 && !ended) st = reader_.next_to_end(iline, kMaxLine, line, ended);
    reader_.copy_into(nullptr);
    current_ = false;
    if (job) job->finish();
    if (st < 0) {
      stop_in_block(job, chan, "End-of-chn flag not found.");
      break;
    }
    if (st > 0) {
      stop_in_block(job, chan, "Read err at line" + right_field(iline, 6));
      break;
    }
    // A block has its end-of-channel line by line 100000. One that runs on is no block to cut
    // there: its rest would be read as a new block.
    if (!ended) {
      stop_in_block(job, chan,
                    "*Err in " + std::string(bare_) + ": block " + std::to_string(block) +
                        " has no end-of-channel line within " + std::to_string(kMaxLine) + " lines");
      break;
    }

    if (write) {
      later(
          [this, job, chan] {
            check_write(r_, job->wait(), chan_unit_, chan);
            check_write(r_, r_.files.close(chan_unit_), chan_unit_, chan);
            --open_ahead_;
            date_channel_file(r_, chan, date_, time_, fold_);
            if (choice_.selective()) {
              ++choice_.found;
              if (choice_.found < std::min<std::int32_t>(choice_.n_requested, kMaxRequested))
                choice_.wanted = choice_.requested[choice_.found];
            }
          },
          job);
      if (ahead.selective()) {
        ++ahead.found;
        // The rest of the input is not read once every requested channel has been written.
        const std::int32_t asked = std::min<std::int32_t>(ahead.n_requested, kMaxRequested);
        if (ahead.found >= asked) break;
        ahead.wanted = ahead.requested[ahead.found];
      }
    }
  }
  // After the run's last record file, the rest of the run looks up no name that it would need a
  // kept listing for: the watches end now, and the steps still to come give the kernel time to
  // be done with them before the process ends, which would otherwise wait for it.
  if (last_file) r_.os.disk.end_watches();
  catch_up(true);
  return shortfall_;
}

}  // namespace

// One pass over the record file, read once in windows; see Split.
std::string split_file(Run& r, std::string_view in_name, std::int32_t in_unit, std::int32_t chan_unit,
                       std::int32_t ktest, ChannelChoice& choice, bool last_file) {
  // The name whole (a path of any length), shown at least 12 characters wide.
  const std::string name = fixed(in_name, std::max<std::size_t>(12, trimmed(in_name).size()));
  show(r.con, FreeForm().t("Read file ").t(name));

  std::int32_t ierr = 0;
  opnfil(r, in_unit, name, "input", kOpenOrStop, ierr);
  const UnitCloser closer{r, in_unit, chan_unit};

  std::string file_date(8, ' '), file_time(9, ' ');
  std::int16_t date_err = 0;
  fildat(r, name, file_date, file_time, 24, date_err);
  // The texts cannot say which instant a local time the clock showed twice was: the record
  // file's fold goes with them to the dating of its channel files.
  const FileInfo info = r.os.disk.stat(r.files.host(name));
  const int fold = date_err == 0 ? info.mtime.fold : 0;

  ReadStream* in = r.files.stream(in_unit);
  if (!in) {
    // Nothing to read on the unit: as a file that ends at once.
    mesag(r, "Err reading input file", kToBoth);
    return std::string(trimmed(name)) + " not read";
  }
  // A record file that fits in one window has nothing for workers to do beside the reader: it
  // is split on the run's own thread, and a run of such files never starts the worker pool.
  const bool small = info.kind == Kind::Regular && info.size <= r.splitter().split_state().window;
  Split split(r, name, chan_unit, ktest, choice, file_date, file_time, fold, *in, small);
  split.last_file = last_file;
  return split.run();
}

}  // namespace tessaron
