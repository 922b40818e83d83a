// The usage text shown when tessaron is started without command words.
#pragma once

namespace tessaron {

struct Run;

// The program's version, as the usage text ends with it.
inline constexpr const char* kVersionText = "v2.2, 8/12";

// Shows the eleven usage lines on the screen.
void show_usage(Run& r);

}  // namespace tessaron
