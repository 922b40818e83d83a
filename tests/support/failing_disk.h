// An in-memory disk whose files fail to read once a given number of bytes has been delivered,
// for the read errors of record files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/memory_disk.h"

namespace tessaron::testing {

// A disk whose record files fail to read once a given number of bytes has been delivered; read
// at a place, the bytes from that offset on cannot be read.
class FailingDisk : public MemoryDisk {
 public:
  std::size_t fail_after = 0;
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override {
    auto inner = MemoryDisk::open_read(path, err);
    if (!inner) return inner;
    return std::make_unique<Reader>(std::move(inner), fail_after);
  }

 private:
  class Reader : public ReadStream {
   public:
    Reader(std::unique_ptr<ReadStream> in, std::size_t left) : in_(std::move(in)), left_(left), limit_(left) {}
    Outcome read(char* buf, std::size_t n, std::size_t& got) override {
      got = 0;
      if (left_ == 0) return Outcome::Other;  // an I/O error
      const Outcome st = in_->read(buf, std::min(n, left_), got);
      left_ -= got;
      return st;
    }
    bool positional() const override { return in_->positional(); }
    Outcome read_at(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) override {
      got = 0;
      if (at >= limit_) return Outcome::Other;  // an I/O error
      return in_->read_at(at, buf, static_cast<std::size_t>(std::min<std::uint64_t>(n, limit_ - at)), got);
    }

   private:
    std::unique_ptr<ReadStream> in_;
    std::size_t left_;
    const std::uint64_t limit_;
  };
};

}  // namespace tessaron::testing
