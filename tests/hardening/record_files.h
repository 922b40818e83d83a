// Small record files for the hardening tests, what their channel files must hold, and how to
// look at a finished run: its working directory, its report and the way it ended.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/disk_files.h"
#include "support/lines.h"
#include "support/record_file.h"

namespace tessaron::hardening {

namespace fs = std::filesystem;
using testing::block_lines;
using testing::case_dir;
using testing::channel_file_of;
using testing::channel_files_in;
using testing::files_in;
using testing::has_line;
using testing::has_line_starting;
using testing::joined;
using testing::lines_of;
using testing::slurp;
using testing::station;
using testing::write;

// The screen lines a run may end with when it stops, as run_program shows the stop text.
inline bool is_stop_line(const std::string& l) {
  static const std::set<std::string> texts = {" ",
                                              "Stop - Program terminated.",
                                              "Err - input file not a MOLV v0, v1, v2 or v3 file",
                                              "Terminating in Opnfil on OpenErr",
                                              "Terminating in open_file on OpenErr",
                                              "*Cannot create marker file SplitWas.bad; stop",
                                              "*Err: not enough memory for the run; stop"};
  return texts.count(l) > 0 || l.rfind("*Err writing report file Tessaron.log, I/O status ", 0) == 0;
}

inline constexpr const char* kIncomplete = "*Split incomplete, SplitWas.bad kept: ";

// Every run ends in one of three ways: normally, with the marker file gone and the report closed
// by its empty lines; through all its steps but short of what was asked, with the marker kept
// and a last line after those empty lines that says what was not done, on the screen and in the
// report; or by a stop whose text is the last screen line, with the marker kept. A stop of a
// single blank follows a fatal report, whose words come just before.
inline void expect_clear_end(const std::vector<std::string>& screen, const fs::path& dir) {
  ASSERT_FALSE(screen.empty());
  const bool incomplete = screen.back().rfind(kIncomplete, 0) == 0;
  if (!fs::exists(dir / "SplitWas.bad") || incomplete) {
    EXPECT_EQ(fs::exists(dir / "SplitWas.bad"), incomplete);
    const std::size_t extra = incomplete ? 1 : 0;
    ASSERT_GE(screen.size(), 2 + extra);
    EXPECT_EQ(
        std::vector<std::string>(screen.end() - 2 - static_cast<long>(extra), screen.end() - static_cast<long>(extra)),
        (std::vector<std::string>{"  ", ""}));
    const std::vector<std::string> log = lines_of(slurp(dir / "Tessaron.log"));
    ASSERT_GE(log.size(), 2 + extra);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2 - static_cast<long>(extra), log.end() - static_cast<long>(extra)),
              (std::vector<std::string>{"   ", ""}));
    if (incomplete) {
      EXPECT_EQ(log.back(), screen.back());
    }
    return;
  }
  EXPECT_TRUE(is_stop_line(screen.back())) << "last screen line: [" << screen.back() << "]";
  if (screen.back() == " " && screen.size() >= 2) {
    EXPECT_EQ(screen[screen.size() - 2], "*Terminating*");
  }
}

}  // namespace tessaron::hardening
