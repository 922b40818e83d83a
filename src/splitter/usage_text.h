// The usage text shown when tessaron is started without command words.
#pragma once

namespace tessaron {

struct Run;

// Shows the eleven usage lines on the screen.
void show_usage(Run& r);

}  // namespace tessaron
