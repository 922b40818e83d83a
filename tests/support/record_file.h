// Record files made to measure: channel blocks whose every part a test may choose, the files
// they make, and what the channel file of a block must hold.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/lines.h"

namespace tessaron::testing {

// One channel block: 10 header lines, data lines and the end-of-channel line.
struct Block {
  std::string first = "CORRECTED ACCELEROGRAM";  // header line 1, whose word names the volume
  int vol = 2;                                   // puts the station-channel line on header line 8 (volume 0), 7, 8 or 9
  std::string c67 = " 1";                        // the station-channel line's two-digit field, columns 6-7
  std::string c2830 = "001";                     // and its three-digit field, columns 28-30
  Lines data;
  std::string end = "/&";  // the end-of-channel line; empty for none
};

// A station-channel line with the given fields in columns 6-7 and 28-30.
inline std::string station_line(std::string_view c67, std::string_view c2830) {
  return "Sta. " + std::string(c67) + "  Example Stn. Chan " + std::string(c2830) + "  Up";
}

inline const char* volume_word(int vol) {
  static const char* words[] = {"RAW", "UNCORRECTED", "CORRECTED", "RESPONSE"};
  return words[vol];
}

// Data line k of a block of station channel chan. Most are clean (80 characters or fewer, no
// trailing blank: a channel file takes them unchanged, long runs of them in one write);
// lines 1 and 4 of every 500 are taken changed: the first has trailing blanks, the second is over
// 80 characters.
inline std::string data_line(int chan, int k) {
  std::string l = "    " + std::to_string(chan * 1000 + k) + ".0    -1.5    0.25";
  if (k % 500 == 1) l += "   ";
  if (k % 500 == 4) l += "   12.5000   13.2500  -14.0000    0.0001   15.7500   16.0000";
  return l;
}

// The block of station channel chan of a volume, with `data` data lines.
inline Block chan_block(int chan, int data = 3, int vol = 2) {
  Block b;
  b.first = std::string(volume_word(vol)) + " ACCELEROGRAM";
  b.vol = vol;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", chan);
  b.c2830 = buf;
  for (int k = 0; k < data; ++k) b.data.push_back(data_line(chan, k));
  return b;
}

inline Lines block_lines(const Block& b) {
  Lines out = {b.first};
  for (int h = 2; h <= 10; ++h) out.push_back("header line " + std::to_string(h));
  out[b.vol == 0 ? 7 : static_cast<std::size_t>(b.vol + 5)] = station_line(b.c67, b.c2830);
  out.insert(out.end(), b.data.begin(), b.data.end());
  if (!b.end.empty()) out.push_back(b.end);
  return out;
}

// The lines of the volume 2 block of station channel chan.
inline Lines block_lines(int chan, int data = 3) { return block_lines(chan_block(chan, data)); }

// A record file of the blocks, its lines ended by eol.
inline std::string record_file(const std::vector<Block>& blocks, std::string_view eol = "\n") {
  std::string s;
  for (const Block& b : blocks) s += joined(block_lines(b), eol);
  return s;
}

// A record file of one volume 2 block for each station channel.
inline std::string station(std::initializer_list<int> chans, std::string_view eol = "\n", int vol = 2) {
  std::string s;
  for (int c : chans) s += joined(block_lines(chan_block(c, 3, vol)), eol);
  return s;
}

// What the channel file of a block holds: each header line as 80 characters, each data line
// cut to 80 and without its trailing blanks.
inline std::string channel_file_of(const Lines& block, std::string_view eol = "\n") {
  std::string out;
  for (std::size_t k = 0; k < block.size(); ++k) {
    std::string l = block[k].substr(0, 80);
    if (k < 10) {
      l.resize(80, ' ');
    } else {
      l.erase(l.find_last_not_of(' ') + 1);
    }
    (out += l) += eol;
  }
  return out;
}

inline std::string channel_file_of(const Block& b, std::string_view eol = "\n") {
  return channel_file_of(block_lines(b), eol);
}

}  // namespace tessaron::testing
