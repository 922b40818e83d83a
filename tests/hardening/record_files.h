// Small record files for the hardening tests, what their channel files must hold, and how to
// look at a finished run: its working directory, its report and the way it ended.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaron::hardening {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

// A fresh directory of its own for case k of a table, below root.
inline fs::path case_dir(const fs::path& root, std::size_t k) {
  const fs::path d = root / std::to_string(k);
  fs::create_directory(d);
  return d;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

inline std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

inline std::set<std::string> channel_files_in(const fs::path& dir) {
  std::set<std::string> s;
  for (const std::string& f : files_in(dir))
    if (f.rfind("chan", 0) == 0) s.insert(f);
  return s;
}

inline bool has_line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

inline bool has_line_starting(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// The lines of one volume 2 channel block: 10 header lines (the station-channel line is the
// 8th), `data` data lines with trailing blanks, and the end-of-channel line.
inline std::vector<std::string> block_lines(int chan, int data = 3) {
  std::vector<std::string> out;
  for (int h = 1; h <= 10; ++h) {
    if (h == 1) {
      out.push_back("CORRECTED ACCELEROGRAM");
    } else if (h == 8) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "Sta.  1  Example Stn. Chan %03d  Up", chan);
      out.push_back(buf);
    } else {
      out.push_back("header line " + std::to_string(h));
    }
  }
  for (int k = 0; k < data; ++k) out.push_back("    " + std::to_string(chan * 1000 + k) + ".0    -1.5   ");
  out.push_back("/&");
  return out;
}

inline std::string joined(const std::vector<std::string>& lines, const std::string& eol = "\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

inline std::string station(std::initializer_list<int> chans, const std::string& eol = "\n") {
  std::string s;
  for (int c : chans) s += joined(block_lines(c), eol);
  return s;
}

// What the channel file of a block holds: each header line as 80 characters, each data line
// cut to 80 and without its trailing blanks.
inline std::string channel_file_of(const std::vector<std::string>& block, const std::string& eol = "\n") {
  std::string out;
  for (std::size_t k = 0; k < block.size(); ++k) {
    std::string l = block[k].substr(0, 80);
    if (k < 10) {
      l.resize(80, ' ');
    } else {
      l.erase(l.find_last_not_of(' ') + 1);
    }
    out += l + eol;
  }
  return out;
}

// The screen lines a run may end with when it stops, as main shows the stop text.
inline bool is_stop_line(const std::string& l) {
  static const std::set<std::string> texts = {" ",
                                              "Stop - Program terminated.",
                                              "Err - input file not a MOLV v0, v1, v2 or v3 file",
                                              "Terminating in Opnfil on OpenErr",
                                              "Terminating in open_file on OpenErr",
                                              "*Cannot create marker file SplitWas.bad; stop"};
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
    EXPECT_EQ(std::vector<std::string>(screen.end() - 2 - static_cast<long>(extra), screen.end() - static_cast<long>(extra)),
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
