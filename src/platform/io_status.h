// The I/O status of the file layer: success, the end of a file, a file to be opened as existing
// that does not exist, a unit with nothing open on it, or otherwise the system's error number as
// the system gave it (13 no access, 21 a directory, 19 a device or a pipe, 27 file too large, 28
// disk full). Each status has the number the messages show ("I/O status 28"), which is its value.
#pragma once

namespace tessaron {

enum class IoStatus : int {
  Ok = 0,
  Eof = -1,
  NotOpen = 9,     // the system's number for a bad file descriptor
  Missing = 6416,  // a file to be opened as existing does not exist
};

// The status of a failure the system reported by its error number (0 gives Ok).
constexpr IoStatus io_error(int err) { return static_cast<IoStatus>(err); }

// The number a message shows for a status.
constexpr int io_number(IoStatus s) { return static_cast<int>(s); }

// Whether a read or write failed: any status but success and the end of a file.
constexpr bool io_failed(IoStatus s) { return io_number(s) > 0; }

// Whether a read found the end of its file.
constexpr bool io_at_end(IoStatus s) { return io_number(s) < 0; }

}  // namespace tessaron
