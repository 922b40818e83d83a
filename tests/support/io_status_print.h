// How a test failure shows an I/O status: by the number the messages show for it.
#pragma once

#include <ostream>

#include "platform/io_status.h"

namespace tessaron {

inline void PrintTo(IoStatus s, std::ostream* os) { *os << "I/O status " << io_number(s); }

}  // namespace tessaron
