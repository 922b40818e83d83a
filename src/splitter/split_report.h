// The run report Tessaron.log: its header and one line for each record file split into all its
// channels. Both are written straight to the report unit, which the message router hands out.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaron {

struct Run;

// Writes the report header (an empty line, the title, its underline, an empty line and the
// column heads) once a run, before the first record file is opened.
void write_report_header(Run& r);

// Writes the line of one record file: its name, date (8) and time (9), and how many channel
// files it gave, then an empty line.
void write_report_line(Run& r, std::string_view name, std::string_view file_date, std::string_view file_time,
                       std::int32_t count);

}  // namespace tessaron
