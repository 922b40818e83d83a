// Fuzz target for a whole run: the input is a directory and a command line, run by the driver on
// a fresh run on fakes, with the in-process command interpreter, so that the listing, the dating
// test and the tidying are reached as well as the split.
//
// Input layout (every byte means something, so that any input is a run):
//   byte 0: bits 0-1  the trace level of the trace word
//           bit 2     a trace word ends the command line
//           bit 3     the split runs on one thread (TESSARON_THREADS=1), else on two
//           bits 4-7  the count of command words before the trace word
//   then the directory: a count byte (files, at most 8), and for each file a name byte (an
//   entry of kNames), a kind byte and what the kind needs:
//     kind 0  a station file: a byte for the count of blocks (1 to 4), and for each block a
//             byte whose bits 0-1 give the volume and bits 2-4 the count of data lines, and a
//             byte for its station-channel number; bit 5 of the kind byte gives CRLF line ends
//     kind 1  bytes from the input: a length byte, then up to that many bytes
//     kind 2  a directory
//     kind 3  an empty file
//   then each command word: a byte whose value mod 6 is the word's kind (0 a name of kNames,
//   1 a pattern, 2 a chan word, 3 a trace word, 4 an answering word, 5 bytes from the input:
//   a length byte and up to that many bytes) and whose value div 6 picks the word of its kind.
//
// Checks, each a finding when it fails (besides a crash, a sanitizer report, an exception other
// than a stop, and a hang, which the fuzzer finds itself):
//   - nothing changes on the disk but the run's own files: its work files in the working
//     directory and the channel files it creates there; every file the user had before stays
//     as it was (a channel file among them), and so does every other directory;
//   - a run that makes no marker (the answering words) changes nothing at all;
//   - a run that makes the marker leaves it exactly when it did not end normally: it stopped,
//     or it said in its last line that the split is incomplete.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "run.h"
#include "run_program.h"
#include "splitter/run_driver.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/memory_disk.h"

namespace {

using namespace tessaron;

const char* const kNames[] = {
    // record files, here and below the working directory
    "a.v2", "B.V2", "st.v1", "c.v0", "d.v3", "x y.v2", "sub/e.v2", "long_record_name.v2",
    // the run's work files
    "SplitWas.bad", "Tessaron.log", "TESSARON.LOG", "txt_from.fd", "dir_fil$.14", "dir_fil$.15", "dir_fil$.16",
    "dir_len$.15", "dir_len$.17", "sysCalls.log", "syscalls.log", "mesg2log.err", "_error.msg", "sysCall.bat",
    "BatIsRdy", "sysCallr.Bsy", "time_err",
    // channel files a split may want to make, and other files of the user's
    "chan001.v2", "CHAN002.V2", "chan003.v1", "notes.txt", "sub"};

const char* const kPatterns[] = {"*.v2",     "*.V1",          "*",    "*.*", "?.v2",
                                 "sub/*.v2", "/nowhere/*.v2", "*.v[", "a*",  "*.log"};
const char* const kChanWords[] = {"chan001", "chan2", "chan03", "chan999", "chan0", "chanx", "chan-1", "chan1000"};
const char* const kTraceWords[] = {"ktest=0", "ktest=1", "ktest=2", "ktest=3", "ktest=9", "ktest=x", "ktest="};
const char* const kAnswering[] = {"--help", "-h", "/?", "--version", "--list", "--list=csv", "where?"};

// The work files of a run, by their names in the working directory (letter case aside).
bool is_work_file(const std::string& path) {
  if (path.find('/') != std::string::npos) return false;
  std::string n = path;
  for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  static const char* const work[] = {"splitwas.bad", "tessaron.log", "txt_from.fd", "syscalls.log", "mesg2log.err",
                                     "_error.msg",   "syscall.bat",  "batisrdy",    "syscallr.bsy", "time_err"};
  for (const char* w : work)
    if (n == w) return true;
  // The list files of the two listings, named for their unit.
  return n.size() == 11 && (n.rfind("dir_fil$.", 0) == 0 || n.rfind("dir_len$.", 0) == 0) &&
         std::isdigit(static_cast<unsigned char>(n[9])) && std::isdigit(static_cast<unsigned char>(n[10]));
}

// A channel file's name in the working directory: chanNNN.vK, the number possibly "***".
bool is_channel_file(const std::string& path) {
  if (path.size() != 10 || path.rfind("chan", 0) != 0 || path.compare(7, 2, ".v") != 0) return false;
  return path[9] >= '0' && path[9] <= '3';
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::string bytes(std::size_t most) {
    const std::size_t n = std::min<std::size_t>(byte(), std::min(most, size_));
    std::string s(reinterpret_cast<const char*>(data_), n);
    data_ += n;
    size_ -= n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

std::string station(Input& in, bool crlf) {
  static const char* const words[] = {"RAW", "UNCORRECTED", "CORRECTED", "RESPONSE"};
  const char* eol = crlf ? "\r\n" : "\n";
  std::string s;
  const int blocks = 1 + in.byte() % 4;
  for (int b = 0; b < blocks; ++b) {
    const std::uint8_t shape = in.byte();
    const int vol = shape & 3, data = (shape >> 2) & 7;
    char chan[8];
    std::snprintf(chan, sizeof chan, "%03d", in.byte() % 12);
    for (int h = 1; h <= 10; ++h) {
      if (h == 1) {
        s += std::string(words[vol]) + " ACCELEROGRAM";
      } else if (h == (vol == 0 ? 8 : vol + 6)) {
        s += std::string("Sta.  1  Example Stn. Chan ") + chan + "  Up";
      } else {
        s += "header line " + std::to_string(h);
      }
      s += eol;
    }
    for (int k = 0; k < data; ++k) s += "    " + std::to_string(k) + ".5    -1.25   " + eol;
    s += std::string("/&") + eol;
  }
  return s;
}

template <std::size_t N>
const char* pick(const char* const (&table)[N], unsigned k) {
  return table[k % N];
}

struct Snapshot {
  std::map<std::string, MemoryDisk::Node> nodes;
};

bool same_file(const MemoryDisk::Node& a, const MemoryDisk::Node& b) {
  if (a.dir != b.dir) return false;
  if (a.dir) return true;  // a directory's time moves with its entries
  const FileStamp &x = a.mtime, &y = b.mtime;
  return a.data == b.data && x.year == y.year && x.month == y.month && x.day == y.day && x.hour == y.hour &&
         x.minute == y.minute && x.second == y.second;
}

[[noreturn]] void finding(const std::string& what) {
  std::fprintf(stderr, "run_fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t flags = in.byte();

  MemoryDisk disk;
  disk.now = FileStamp{1997, 7, 1, 8, 0, 0};
  const int files = in.byte() % 9;
  for (int k = 0; k < files; ++k) {
    const std::string name = pick(kNames, in.byte());
    const std::uint8_t kind = in.byte();
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) disk.mkdir(name.substr(0, slash));
    if (disk.stat(name).kind == Kind::Directory) continue;
    switch (kind % 4) {
      case 0:
        disk.put(name, station(in, (kind & 32) != 0), FileStamp{1993, 3, 5, 14, 7, 9});
        break;
      case 1:
        disk.put(name, in.bytes(255), FileStamp{2001, 9, 9, 1, 46, 40});
        break;
      case 2:
        disk.mkdir(name);
        break;
      default:
        disk.put(name, "", FileStamp{2010, 1, 1, 0, 0, 0});
        break;
    }
  }

  std::vector<std::string> words;
  const int nwords = flags >> 4;
  for (int k = 0; k < nwords; ++k) {
    const std::uint8_t w = in.byte();
    const unsigned which = w / 6;
    switch (w % 6) {
      case 0:
        words.emplace_back(pick(kNames, which));
        break;
      case 1:
        words.emplace_back(pick(kPatterns, which));
        break;
      case 2:
        words.emplace_back(pick(kChanWords, which));
        break;
      case 3:
        words.emplace_back(pick(kTraceWords, which));
        break;
      case 4:
        words.emplace_back(pick(kAnswering, which));
        break;
      default:
        words.push_back(in.bytes(24));
        break;
    }
  }
  if ((flags & 4) != 0) words.push_back("ktest=" + std::to_string(flags & 3));

  const Snapshot before{disk.nodes};
  FakeConsole con;
  FakeClock clock;
  clock.t = DateTime{1997, 6, 30, 23, 59, 58, 0};
  clock.step_hund = 7;
  Platform p{disk, disk, con, clock, {}, {"tessaron"}, "/usr/local/bin/tessaron"};
  p.args.insert(p.args.end(), words.begin(), words.end());
  p.settings.threads = (flags & 8) != 0 ? 1 : 2;
  bool returned = false, marker_made = false;
  run_program(p, [&](Run& r) {
    CommandRunner inner = r.runner;
    r.runner = [&marker_made, inner](std::string_view c) mutable {
      if (c.rfind("echo Marker file. >SplitWas.bad", 0) == 0) marker_made = true;
      return inner(c);
    };
    run_tessaron(r);
    returned = true;
  });
  const Snapshot after{disk.nodes};

  // What changed on the disk, and whether the run may change it.
  std::vector<std::string> changed;
  for (const auto& [path, node] : before.nodes) {
    const auto it = after.nodes.find(path);
    if (it == after.nodes.end() || !same_file(node, it->second)) changed.push_back(path);
  }
  for (const auto& [path, node] : after.nodes)
    if (!before.nodes.count(path)) changed.push_back(path);
  for (const std::string& path : changed) {
    if (!marker_made) finding("a run that made no marker changed " + path);
    const bool was = before.nodes.count(path) > 0;
    if (is_work_file(path) || (!was && is_channel_file(path))) continue;
    finding("the run changed a file that is not its own: " + path);
  }

  if (marker_made) {
    const auto m = after.nodes.find("SplitWas.bad");
    const bool kept = m != after.nodes.end();
    const bool incomplete = std::any_of(con.lines.begin(), con.lines.end(),
                                        [](const std::string& l) { return l.rfind("*Split incomplete", 0) == 0; });
    const bool normal = returned && !incomplete;
    if (kept == normal) {
      const auto was = before.nodes.find("SplitWas.bad");
      const char* had = was == before.nodes.end() ? "none" : was->second.dir ? "a directory" : "a file";
      finding(std::string(normal ? "the marker stays after a normal end" : "the marker is gone after a failed run") +
              " (before the run: " + had + ")");
    }
  }
  return 0;
}
