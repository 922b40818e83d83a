// The command runner: the one operation through which the system has DOS commands run. It takes
// one command line (whole, however long: a path may be; without trailing blanks, or followed by
// one blank), waits for the command's end and returns its status. It is handed down as an argument, so a
// test can pass one of its own.
#pragma once

#include <functional>
#include <string_view>

namespace tessaron {

using CommandRunner = std::function<int(std::string_view command)>;

}  // namespace tessaron
