// The I/O status of the file layer: an outcome (platform/outcome.h), the layer's own among them:
// success, the end of a file (Eof), a file to be opened as existing that does not exist
// (Missing), a unit with nothing open on it (NotOpen, the system's bad descriptor). Each status
// has the number the messages show ("I/O status 28").
#pragma once

#include "platform/outcome.h"

namespace tessaron {

using IoStatus = Outcome;

// The number a message shows for a status.
constexpr int io_number(IoStatus s) { return s.number(); }

// Whether a read or write failed: any status but success and the end of a file.
constexpr bool io_failed(IoStatus s) { return !s.is(IoStatus::Ok) && !s.is(IoStatus::Eof); }

// Whether a read found the end of its file.
constexpr bool io_at_end(IoStatus s) { return s.is(IoStatus::Eof); }

}  // namespace tessaron
