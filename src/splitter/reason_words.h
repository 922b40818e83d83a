// Why a file could not be read or written, in the words the messages give after the file's name
// ("cannot be read: a directory", "Cannot open report file Tessaron.log: it is a link; stop").
#pragma once

#include <string>

#include "platform/io_status.h"

namespace tessaron {

// What was to be done with the file the reason is given for.
enum class Purpose { Read, Write };

// The reason in words: a fault the messages name for the purpose, otherwise the status by its
// number ("I/O status 28").
std::string reason_words(IoStatus status, Purpose purpose);

}  // namespace tessaron
