#include "engine/split_fill.h"

#include <algorithm>
#include <utility>

#include "engine/split_state.h"
#include "platform/dos/file_layer.h"

namespace tessaron {

namespace {

// Channel files written ahead of their turn at most: each holds an open file and its pieces.
constexpr int kAhead = 16;
// Descriptors left free beside the files made ahead, for what the run opens while they are in
// flight: the dating, a log file, a directory read on several threads.
constexpr std::uint64_t kSpareFiles = 12;

// The files that may be in flight at once, the one being made included, where the process may
// open `left` more: kAhead, fewer where its limit of descriptors leaves fewer, and one at least
// (the file of the block being read), which is then made only once the one before is closed.
int files_ahead(std::uint64_t left) {
  return left <= kSpareFiles ? 1 : static_cast<int>(std::min<std::uint64_t>(kAhead, left - kSpareFiles));
}

// Whether a making failed on something of the name that stands in the way.
bool name_taken(IoStatus status) {
  return status.is(IoStatus::Exists) || status.is(IoStatus::IsDirectory) || status.is(IoStatus::IsDevice);
}
// Below this much room on the disk, channel files are written one at a time, in their turn: a
// file written ahead could otherwise take the room that an earlier one needs, and the disk
// would fill up at another file than it does when the files are written one after the other.
// Well above what the windows in flight and a report can take.
constexpr std::uint64_t kTightRoom = 64ull << 20;

// With one thread, fewer and larger windows (split_state.h says why).
std::size_t window_count(const WorkerPool& pool) { return pool.threads() >= 2 ? kWindows : kOneThreadWindows; }
std::size_t window_size(std::size_t asked, const WorkerPool& pool) {
  const std::size_t w = std::max(asked, kLeastWindow);
  return pool.threads() >= 2 || w != kWindowSize ? w : kOneThreadWindowScale * w;
}

}  // namespace

SplitFill::SplitFill(ReadStream& in, FileLayer& files, Disk& disk, WorkerPool* pool, std::size_t window, FillPace& pace,
                     bool read_ahead)
    : files_(files),
      disk_(disk),
      ahead_(files_ahead(disk.open_files_left())),
      pace_(pace),
      pool_(pool ? *pool : no_workers_),
      windows_(window_count(pool_), window_size(window, pool_)),
      reader_(in, windows_),
      batch_(static_cast<std::size_t>(std::max(1, ahead_ / 8))) {
  reader_.between = [this] { between_windows(); };
  // With a worker to spare, the record file is read ahead on one.
  if (pool_.threads() >= 2 && read_ahead) reader_.read_ahead_on(pool_);
}

IoStatus ChannelFile::made() {
  const IoStatus st = job_->made();
  if (!std::exchange(noted_, true)) files_->made_new(chan_, st.ok());
  return st;
}

SplitFill::~SplitFill() {
  held_.clear();  // a job never handed out is written off where it is waited for
  for (const auto& f : files_made_) {
    f->job_->abandon();
    f->job_->finish();
  }
  for (const auto& f : files_made_) f->job_->wait();
  // Every making is noted before any file is removed, so that the listings see each removal
  // after the making it undoes. Only a file this fill made is removed: a making that failed
  // (on another process's file of the name) or never came leaves the name alone.
  for (const auto& f : files_made_) (void)f->made();
  for (const auto& f : files_made_)
    if (!f->handed_over_) give_up(*f);
}

// Closes and removes a file whose turn never came, once its job is done and its making noted.
void SplitFill::give_up(ChannelFile& file) {
  if (!file.job_->made().ok()) return;
  // The file is given up: how its close or its removal went has no one left to hear it.
  (void)file.job_->close_stream();
  // Through the names, so their listings see it go.
  (void)files_.names().disk().remove(files_.host(file.chan_));
}

void SplitFill::withdraw(const std::shared_ptr<ChannelFile>& file) {
  file->job_->abandon();
  file->job_->finish();
  (void)file->job_->wait();  // abandoned: nothing of it is written that could fail
  (void)file->made();
  give_up(*file);
  files_made_.erase(std::find(files_made_.begin(), files_made_.end(), file));
  pace_.withdrawn();
}

bool SplitFill::room_for(std::uint64_t bytes) {
  const std::uint64_t room = disk_.room(".");
  return room >= bytes && room - bytes >= 2 * kTightRoom;
}

// Whether the disk is close to full. The room is read again only where the last reading could be
// out of date by what this split wrote since: every byte of a channel file is one of a window the
// reader has taken, or a line end that takes the place of one (CRLF for LF: at most twice as
// many), so since the reading the split has written at most twice the windows the reader has
// moved on from and those it held then, and what the fill still held of earlier ones (a few
// megabytes at most, which the slack and the wide margin cover). Where the last reading, less
// that, still leaves kTightRoom beyond kTightRoom, this split's own writes cannot have brought
// the disk close to full, and the reading stands; a thinner margin is read afresh at every
// check, as a nearly full disk always is.
bool SplitFill::tight() {
  const std::uint64_t held = windows_since_ + 1 + window_count(pool_);
  const std::uint64_t written = 2 * held * windows_.size() + (1 << 20);
  if (!room_read_ || room_ < written || room_ - written < 2 * kTightRoom) {
    room_ = disk_.room(".");
    room_read_ = true;
    windows_since_ = 0;
  }
  return room_ < kTightRoom;
}

// Called by the reader between two windows: the steps run from inside the reader here.
void SplitFill::between_windows() {
  ++windows_since_;
  // The held jobs keep the windows their pieces lie in: they are handed out by the end of the
  // second window at the latest, so that a long block's job is under way while the rest of it
  // is read, and a few windows stay free for the reader.
  if (!held_.empty() && std::exchange(held_crossed_, true)) hand_out();
  pace_.catch_up_ready();
  // The block being read may write ahead of the earlier ones only where the disk has room.
  const int mine = copying_ ? 1 : 0;
  if (pace_.open_files() > mine && tight()) {
    hand_out();
    pace_.catch_up_to(mine);
  }
}

// Not too many files ahead, and none where the disk is close to full. The steps run from here,
// inside the plan's call, and may end the run; a step may wait for a file, which is handed out
// first.
void SplitFill::pace_making() {
  if (pace_.open_files() > ahead_ - 1) hand_out();
  pace_.catch_up_to(ahead_ - 1);
  if (pace_.open_files() > 0 && tight()) {
    hand_out();
    pace_.catch_up_to(0);
  }
}

// Makes the file at once on the run's thread, paced by the steps to come; null when it cannot
// be made (taken: something of the name stands in the way).
std::unique_ptr<WriteStream> SplitFill::make(const std::string& chan, bool& taken, IoStatus& made) {
  pace_making();
  made = IoStatus::Ok;
  std::unique_ptr<WriteStream> out = files_.make_new(chan, made);
  // A file that could not be made ahead (its descriptor taken by the files before it, or by
  // other processes) is made at its turn, once every file before it is closed: only a failure
  // then is the file's own, and its open step tells it by its cause.
  if (!out && !name_taken(made)) {
    hand_out();
    pace_.catch_up_to(0);
    out = files_.make_new(chan, made);
  }
  taken = !out && name_taken(made);
  return out;
}

std::shared_ptr<ChannelFile> SplitFill::open(const std::string& chan, bool crlf, const std::string* header, bool& taken,
                                             IoStatus& made) {
  pace_making();
  made = IoStatus::Ok;
  FileLayer::ToMake to = files_.reserve_new(chan, made);
  // A name that could not be looked up is looked up again at its turn, once every file before
  // it is closed: only a failure then is the file's own, and its open step tells it by its cause.
  if (!to.disk && !name_taken(made)) {
    hand_out();
    pace_.catch_up_to(0);
    to = files_.reserve_new(chan, made);
  }
  taken = !to.disk && name_taken(made);
  if (!to.disk) return nullptr;
  auto file = std::make_shared<ChannelFile>();
  file->chan_ = chan;
  file->files_ = &files_;
  // Held until a hand-out: the files of short blocks reach a worker a few at a time. The job
  // makes its file before its first write.
  file->job_ = std::make_shared<ChannelJob>(pool_, windows_, FillPlan{nullptr, crlf, to.disk, std::move(to.path)}, true,
                                            &turns_);
  files_made_.push_back(file);
  held_.push_back(file->job_);
  pace_.opened();
  Piece head;
  for (int i = 0; i < kBlockHeaderLines; ++i) head.text.append(header[i]).append(crlf ? "\r\n" : "\n");
  file->job_->add(std::move(head));
  copying_ = true;
  reader_.copy_into(file->job_.get());
  return file;
}

std::shared_ptr<ChannelFile> SplitFill::open_beside(const std::string& chan, bool crlf, const std::string* header,
                                                    bool& taken, IoStatus& made, WindowPool& windows) {
  std::unique_ptr<WriteStream> out = make(chan, taken, made);
  if (!out) return nullptr;
  auto file = std::make_shared<ChannelFile>();
  file->chan_ = chan;
  file->noted_ = true;  // made and noted by the file layer at once
  file->job_ = std::make_shared<ChannelJob>(no_workers_, windows, FillPlan{std::move(out), crlf});
  files_made_.push_back(file);
  pace_.opened();
  Piece head;
  for (int i = 0; i < kBlockHeaderLines; ++i) head.text.append(header[i]).append(crlf ? "\r\n" : "\n");
  file->job_->add(std::move(head));
  return file;
}

void SplitFill::finish(const std::shared_ptr<ChannelFile>& file) {
  reader_.copy_into(nullptr);
  copying_ = false;
  if (file) file->job_->finish();
  if (held_.size() >= batch_) hand_out();
}

void SplitFill::hand_out() {
  if (held_.empty()) return;
  ChannelJob::hand_out(held_, pool_);
  held_.clear();
  held_crossed_ = false;
}

}  // namespace tessaron
