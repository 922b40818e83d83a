// Disks that fail: a write stream whose writes fail from a chosen byte of its file on, and a disk
// that fails one chosen operation (a write, a close, an opening) in one file it picks by the order
// in which the run opens files, for the paths a run takes when the disk lets it down. The
// splitter's fuzzing target and the tests share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace tessaron::testing {

// Writes through to inner until byte `at` of the file; the write that would pass it writes the
// bytes before it and fails with err, and so does every later one, as on a disk that filled up
// there. The close fails with that failure too, or, without a failed write, with close_err.
class FaultWriter : public WriteStream {
 public:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  FaultWriter(std::unique_ptr<WriteStream> inner, std::uint64_t at, Outcome err, Outcome close_err = Outcome::Ok)
      : inner_(std::move(inner)), at_(at), fault_(err), close_err_(close_err) {}
  Outcome write(const char* buf, std::size_t n) override {
    if (!err_.ok()) return err_;
    const std::uint64_t fits = at_ - written_;
    const std::size_t k = n <= fits ? n : static_cast<std::size_t>(fits);
    if (k > 0) {
      if (const Outcome e = inner_->write(buf, k); !e.ok()) return err_ = e;
      written_ += k;
    }
    return k < n ? err_ = fault_ : Outcome::Ok;
  }
  Outcome close() override {
    const Outcome c = inner_->close();
    return !err_.ok() ? err_ : !close_err_.ok() ? close_err_ : c;
  }

 private:
  std::unique_ptr<WriteStream> inner_;
  std::uint64_t written_ = 0;
  const std::uint64_t at_;
  const Outcome fault_, close_err_;
  Outcome err_;
};

// One operation of a disk's that fails with err, in one file: the `file`-th (from 0) of the
// distinct paths that the run makes new (create_new: channel files) or, without made_new, that it
// opens for writing otherwise (open_write: the report, a command's output file); or, with path
// set, the file of that path. Counted so, a file opened is the same whatever threads write the
// files, for a run opens them on its own thread in an order of its own; channel files are made
// by the workers that fill them, in an order that may differ from one split to the next, so a
// split on workers is given the path that the file-th had on one thread (`made`).
struct DiskFault {
  enum class Op { None, Open, Write, Close };
  Op op = Op::None;
  Outcome err;
  bool made_new = true;
  std::size_t file = 0;
  std::uint64_t at = 0;  // Write: the byte of the file from which the writes fail
  bool every = false;    // Open: every opening of the file fails (made new or not), not only the first
  std::string path{};    // the file, in place of the count
};

// Base (a disk) with one fault. The fault of a write or a close is in the first stream of its
// file, or in every stream of a file made new: a channel file made ahead and given up (its
// block read again by the one reader) is made anew at its path, and its fault goes with it. Files may be opened and
// made on any thread, one at a time (the run makes its channel files in block order, whatever thread makes each); their
// streams may be written on others. The fault given the path that the `file`-th file had in a split that made them in
// order.
inline DiskFault by_path(DiskFault fault, const std::vector<std::string>& made) {
  if (fault.op == DiskFault::Op::None || !fault.made_new || !fault.path.empty()) return fault;
  // A file that split never made has a path that no file has.
  fault.path = fault.file < made.size() ? made[fault.file] : std::string("\n");
  return fault;
}

template <class Base>
class OneFaultDisk : public Base {
 public:
  using Base::Base;
  DiskFault fault;
  // The paths made new and those opened for writing otherwise, in the order first met.
  std::vector<std::string> made, opened;

  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override {
    const std::lock_guard<std::recursive_mutex> lock(mu_);
    // A base disk may make a new file by opening it.
    if (making_) return Base::open_write(path, append, err);
    return faulty(false, path, err, [&] { return Base::open_write(path, append, err); });
  }
  std::unique_ptr<WriteStream> create_new(const std::string& path, Outcome& err) override {
    const std::lock_guard<std::recursive_mutex> lock(mu_);
    making_ = true;
    auto w = faulty(true, path, err, [&] { return Base::create_new(path, err); });
    making_ = false;
    return w;
  }

 private:
  template <class Open>
  std::unique_ptr<WriteStream> faulty(bool made_new, const std::string& path, Outcome& err, Open open) {
    std::vector<std::string>& seen = made_new ? made : opened;
    std::size_t k = 0;
    while (k < seen.size() && seen[k] != path) ++k;
    if (k == seen.size()) seen.push_back(path);
    if (fault.op != DiskFault::Op::None && target_.empty() && fault.made_new == made_new &&
        (fault.path.empty() ? fault.file == k : fault.path == path))
      target_ = path;
    if (target_.empty() || path != target_) return open();
    ++openings_;
    if (fault.op == DiskFault::Op::Open) {
      if (openings_ > 1 && !fault.every) return open();
      err = fault.err;
      return nullptr;
    }
    std::unique_ptr<WriteStream> w = open();
    if (!w || (streamed_ && !made_new)) return w;
    streamed_ = true;
    if (fault.op == DiskFault::Op::Write) return std::make_unique<FaultWriter>(std::move(w), fault.at, fault.err);
    return std::make_unique<FaultWriter>(std::move(w), FaultWriter::kNever, Outcome::Ok, fault.err);
  }

  std::recursive_mutex mu_;  // one opening at a time; the thread making a file may open it within
  bool making_ = false;
  std::string target_;     // the path of the file that fails, once met
  int openings_ = 0;       // of the target
  bool streamed_ = false;  // the target's first stream was handed out
};

}  // namespace tessaron::testing
