// An in-memory disk that says how much room it has left and holds back the writes of one file,
// for the order in which a split makes and completes its channel files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/memory_disk.h"

namespace tessaron::testing {

// The writes of the file `held` wait until the run asks how much room is left or another file is
// made, whichever comes first; so a run that waits for the held file once it has read the room
// does not wait for ever. For each file made after the held one, `made` says whether the held
// one was complete (closed) by then. The files may be made on any thread.
class HoldingDisk : public MemoryDisk {
 public:
  std::uint64_t room_left = 1 << 20;
  std::string held = "chan001.v2";
  struct Made {
    std::string path;
    bool held_complete = false;
  };
  std::vector<Made> made;  // as the files are made, read once the split is done

  std::uint64_t room(const std::string&) override {
    release();
    return room_left;
  }
  // Every file is written through here: the memory disk makes a new file by opening it.
  std::unique_ptr<WriteStream> open_write(const std::string& path, bool append, Outcome& err) override {
    return held_or_not(path, MemoryDisk::open_write(path, append, err));
  }

 private:
  class HeldWriter : public WriteStream {
   public:
    HeldWriter(std::unique_ptr<WriteStream> in, HoldingDisk& d) : in_(std::move(in)), d_(d) {}
    Outcome write(const char* buf, std::size_t n) override {
      d_.wait_released();
      return in_->write(buf, n);
    }
    Outcome close() override {
      const Outcome c = in_->close();
      const std::lock_guard<std::mutex> lock(d_.mu_);
      d_.complete_ = true;
      return c;
    }

   private:
    std::unique_ptr<WriteStream> in_;
    HoldingDisk& d_;
  };

  std::unique_ptr<WriteStream> held_or_not(const std::string& path, std::unique_ptr<WriteStream> w) {
    if (!w) return w;
    if (path == held) {
      const std::lock_guard<std::mutex> lock(mu_);
      made_held_ = true;
      return std::make_unique<HeldWriter>(std::move(w), *this);
    }
    {
      const std::lock_guard<std::mutex> lock(mu_);
      if (!made_held_) return w;
      made.push_back(Made{path, complete_});
    }
    release();
    return w;
  }
  void release() {
    {
      const std::lock_guard<std::mutex> lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
  }
  void wait_released() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return released_; });
  }

  std::mutex mu_;
  std::condition_variable cv_;
  bool released_ = false, complete_ = false, made_held_ = false;
};

}  // namespace tessaron::testing
