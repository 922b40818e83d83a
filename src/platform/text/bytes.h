// Room for bytes that are always written before they are read (the windows of a record file,
// the buffers of the file layer). Making the room leaves its bytes unset instead of filling them
// with zeros, so that only the pages actually written are ever claimed from the system: a window
// of a megabyte that holds a record file of a few lines costs a page or two.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace tessaron {

class Bytes {
 public:
  Bytes() = default;
  // A move hands the room over whole and leaves the source without any, so that an emptied
  // Bytes never claims a size it has no room for.
  Bytes(Bytes&& o) noexcept : bytes_(std::move(o.bytes_)), size_(std::exchange(o.size_, 0)) {}
  Bytes& operator=(Bytes&& o) noexcept {
    bytes_ = std::move(o.bytes_);
    size_ = std::exchange(o.size_, 0);
    return *this;
  }
  // Room for n bytes, their values unset; what the room held before is let go.
  void reset(std::size_t n) {
    bytes_ = std::make_unique_for_overwrite<char[]>(n);
    size_ = n;
  }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace tessaron
