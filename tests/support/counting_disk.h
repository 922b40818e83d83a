// An in-memory disk that counts the channel files open for writing at once, as a process's
// descriptors are counted, and may hold the process to a limit of them, as RLIMIT_NOFILE does.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "support/memory_disk.h"

namespace tessaron::testing {

// Of `descriptors` the process may have open, `own` are taken by the run's own files; the rest
// are for channel files. A channel file made beyond them is refused with TooManyOpen. The disk tells
// the run what is left (open_files_left) unless `tells` is off, as a disk that cannot tell.
class CountingDisk : public MemoryDisk {
 public:
  long long descriptors = -1;  // -1: no limit
  long long own = 5;
  bool tells = true;

  int most() const {
    const std::lock_guard<std::mutex> lock(count_mu_);
    return most_;
  }
  int refused() const {
    const std::lock_guard<std::mutex> lock(count_mu_);
    return refused_;
  }

  std::uint64_t open_files_left() override {
    const std::lock_guard<std::mutex> lock(count_mu_);
    if (descriptors < 0 || !tells) return kNoLimit;
    const long long left = descriptors - own - static_cast<long long>(open_);
    return left > 0 ? static_cast<std::uint64_t>(left) : 0;
  }
  // Every file is written through here: the memory disk makes a new file by opening it.
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override {
    if (path.rfind("chan", 0) != 0) return MemoryDisk::open_write(path, append, err);
    {
      const std::lock_guard<std::mutex> lock(count_mu_);
      if (descriptors >= 0 && own + open_ >= descriptors) {
        ++refused_;
        err = Outcome::TooManyOpen;
        return nullptr;
      }
    }
    std::unique_ptr<WriteStream> w = MemoryDisk::open_write(path, append, err);
    if (!w) return w;
    const std::lock_guard<std::mutex> lock(count_mu_);
    if (++open_ > most_) most_ = open_;
    return std::make_unique<Counted>(std::move(w), *this);
  }

 private:
  // A channel file's stream, counted open until it is closed or let go.
  class Counted : public WriteStream {
   public:
    Counted(std::unique_ptr<WriteStream> in, CountingDisk& d) : in_(std::move(in)), d_(d) {}
    ~Counted() override { let_go(); }
    Outcome write(const char* buf, std::size_t n) override { return in_->write(buf, n); }
    Outcome close() override {
      let_go();
      return in_->close();
    }

   private:
    void let_go() {
      if (gone_) return;
      gone_ = true;
      const std::lock_guard<std::mutex> lock(d_.count_mu_);
      --d_.open_;
    }
    std::unique_ptr<WriteStream> in_;
    CountingDisk& d_;
    bool gone_ = false;
  };

  mutable std::mutex count_mu_;
  int open_ = 0, most_ = 0, refused_ = 0;
};

}  // namespace tessaron::testing
