// Fuzz target for the splitter: the input is a record file, split on a fresh run on fakes whose
// disk may fail one chosen operation.
//
// Input layout (see make_seeds.sh, which builds seeds the same way):
//   byte 0, the choice:  bit 0  selective mode (else all channels)
//                        bit 1  the in-process command interpreter runs the commands (else they
//                               are only recorded), so channel files really get dated
//                        bit 2  trace level 1
//                        bits 3-4  in selective mode, how many channels are requested, less one
//                        bit 5  a small disk: it fills up while the run writes
//                        bit 6  the record file's name is taken from the input
//                        bit 7  the record file's date and time are taken from the input
//   byte 1, the disk's fault:  bits 0-1  none (0), a write (1), a close (2) or an opening for
//                                        writing (3) fails
//                              bit 2  in a file the run opens (the report, a command's output
//                                     file), else in one it makes new (a channel file)
//                              bit 3  every opening of the file fails, not only the first
//                              bits 4-7  which error (from the list of the operation's errors)
//     with a fault, then 1 byte: which file, counted from 0 in the order the run first makes or
//     opens each; and for a write 2 bytes (low byte first): the byte of the file from which its
//     writes fail (what comes before it is written);
//   in selective mode, then 2 bytes for each requested channel (a signed 16-bit number, low
//   byte first), so that channels 0, 1000 and above and negative ones are asked for too;
//   with a small disk, then 2 bytes (low byte first): the room left after the record file;
//   with a name from the input, then 12 bytes: the name as the run driver hands it on;
//   with a date from the input, then 7 bytes: the year (2 bytes, from 1900 on), month, day,
//   hour, minute and second, each brought into its range as a disk would give it;
//   the rest: the record file's bytes.
//
// A stop is a normal end of a run, as in run_program. Anything else that leaves the split (an
// uncaught exception, a crash, a sanitizer report, a hang) is a finding; so is a unit left open.
// Each input is split four ways: the plain way, on one thread; the threaded way, with channel
// files filled on worker threads while another reads the record file ahead, through windows of 1
// KiB (a record file of a single window is split on one thread) whose twelve in flight hold
// several blocks, so that several channel files are often being filled at once; and the threaded
// and the plain way again on a disk that hands the record file out a few bytes at a time, as
// pipes and network disks do, read through windows so small (a few lines) that lines cross their
// edges. The disk fails the same operation each way: the files are counted in the order the run
// opens them, or the plain way makes them, which is the order of their blocks (the other ways
// are given the path of that channel file, since their workers make the files in an order of
// their own), and a write fails at a byte of its file, not at a count of writes, which differs
// with the windows.
// Then twice more with the blocks read side by side (a first look for where they end, workers
// reading each block in windows of their own, the one reader going on from any block not found
// whole): in windows of 1 KiB, and in windows of a few lines read in short pieces.
// All six must leave the same files (the report among them), screen, commands, stop text,
// channels found and marker. The worker pool is the one part kept from run to run, and it must
// be idle after every split.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/mesag.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/stop.h"
#include "platform/system/worker_pool.h"
#include "run.h"
#include "splitter/split_file.h"
#include "splitter/split_report.h"
#include "splitter/splitter.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fault_disk.h"
#include "support/memory_disk.h"

namespace {

using namespace tessaron;
using testing::DiskFault;
using testing::OneFaultDisk;

constexpr const char* kRecordName = "STATION.V2";

// Reads in short pieces of changing sizes (never an empty piece before the end).
class ChoppyReader : public ReadStream {
 public:
  explicit ChoppyReader(std::unique_ptr<ReadStream> in) : in_(std::move(in)) {}
  tessaron::Outcome read(char* buf, std::size_t n, std::size_t& got) override {
    static constexpr std::size_t kPieces[] = {1, 2, 3, 79, 80, 81, 5, 160, 7, 4096, 13};
    const std::size_t piece = kPieces[calls_++ % std::size(kPieces)];
    return in_->read(buf, std::min(n, piece), got);
  }
  // Read at a place, the pieces go by the place, so that readers on several threads share no
  // count.
  bool positional() const override { return in_->positional(); }
  tessaron::Outcome read_at(std::uint64_t at, char* buf, std::size_t n, std::size_t& got) override {
    static constexpr std::size_t kPieces[] = {1, 2, 3, 79, 80, 81, 5, 160, 7, 4096, 13};
    return in_->read_at(at, buf, std::min(n, kPieces[at % std::size(kPieces)]), got);
  }

 private:
  std::unique_ptr<ReadStream> in_;
  std::size_t calls_ = 0;
};

// How a run splits.
struct Way {
  unsigned threads;    // TESSARON_THREADS
  std::size_t window;  // bytes of a window of the record file; 0 for the usual size
  bool choppy;         // the record file is read in short pieces
  bool side = false;   // the blocks are read side by side, whatever the record file's size
};
constexpr Way kPlain{1, 0, false};
// Windows of 1 KiB: a record file that fits in one window is split on the run's own thread, and
// the inputs are smaller than the usual window, so the threaded way reads through ones small
// enough that a record file of a few blocks takes several, and large enough that the twelve of
// them in flight hold several blocks, whose channel files are then filled on workers at once.
constexpr Way kThreaded{3, 1024, false};
constexpr Way kThreadedSmallWindows{3, 330, true};
constexpr Way kPlainSmallWindows{1, 330, true};
constexpr Way kSideBySide{3, 1024, false, true};
constexpr Way kSideBySideSmallWindows{3, 330, true, true};

// The in-memory disk, which hands the record file out in short pieces where the way asks for it.
class FuzzDisk : public MemoryDisk {
 public:
  explicit FuzzDisk(bool choppy) : choppy_(choppy) {}
  std::unique_ptr<ReadStream> open_read(const std::string& path, tessaron::Outcome& err) override {
    auto in = MemoryDisk::open_read(path, err);
    return in && choppy_ ? std::make_unique<ChoppyReader>(std::move(in)) : std::move(in);
  }

 private:
  const bool choppy_;
};

Settings settings(const Way& way) {
  Settings s;
  s.threads = way.threads;
  return s;
}

// The worker pool of the splits on worker threads, made once for the fuzzing process, so that an
// input costs what its splits cost and not the start and end of workers for each of them. Only
// its threads outlive a run; each split must leave it idle, with nothing queued or running.
std::shared_ptr<WorkerPool> kept_pool(unsigned workers) {
  static const std::shared_ptr<WorkerPool> pool = std::make_shared<WorkerPool>(pool_workers(settings(kThreaded)));
  if (pool->threads() != workers) {
    std::fputs("split_fuzz: the kept pool has not as many workers as the run's settings ask for\n", stderr);
    std::abort();
  }
  return pool;
}

// A run on fakes, as a test makes one: an in-memory disk, a captured screen without a keyboard,
// and a clock that moves on at every reading so that waits on it end. A run with workers is
// handed the kept pool; every other part of it is made afresh.
struct FuzzRun {
  OneFaultDisk<FuzzDisk> disk;
  FakeConsole con;
  FakeClock clock;
  Platform platform;
  Run run{platform};
  explicit FuzzRun(const Way& way)
      : disk(way.choppy),
        platform{disk, disk, con, clock, settings(way), {"tessaron", kRecordName}, "/usr/local/bin/tessaron"} {
    if (const unsigned workers = pool_workers(platform.settings); workers > 0)
      run.splitter().split_state().pool = kept_pool(workers);
    if (way.window > 0) run.splitter().split_state().window = way.window;
    if (way.side) run.splitter().split_state().side_by_side_from = 0;
    clock.t = DateTime{1997, 6, 30, 23, 59, 58, 0};
    clock.step_hund = 7;
    disk.now = FileStamp{1997, 7, 1, 8, 0, 0};
  }
};

struct Choice {
  bool selective = false, interpreter = false;
  std::int32_t ktest = 0;
  long long room = -1;  // bytes the disk holds beyond the record file; -1 for no limit
  std::string name = kRecordName;
  FileStamp stamp{1993, 3, 5, 14, 7, 9};
  ChannelChoice channels;
  DiskFault fault;
};

// The next two bytes of the input as a 16-bit number, low byte first; 0 when they are missing.
std::uint16_t take16(const std::uint8_t*& data, std::size_t& size) {
  if (size < 2) return 0;
  const auto v = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  data += 2;
  size -= 2;
  return v;
}

// The errors each operation fails with: a full disk, a file-size limit, a quota, an I/O error;
// an opening also a directory that takes no new file, a read-only disk, descriptors run out.
using O = tessaron::Outcome;
constexpr O kWriteErrors[] = {O::NoRoom, O::TooLarge, O::Other, O(O::Other, EDQUOT)};
constexpr O kCloseErrors[] = {O::Other, O::NoRoom, O(O::Other, EDQUOT)};
constexpr O kOpenErrors[] = {O::NoPermission, O::NoRoom,           O::Other,       O::TooManyOpen, O(O::Other, ENFILE),
                             O::ReadOnly,     O(O::Other, EDQUOT), O::NotPermitted};

template <std::size_t N>
tessaron::Outcome error_of(const tessaron::Outcome (&errors)[N], unsigned pick) {
  return errors[pick % N];
}

// Takes the disk's fault from the front of the input (see the layout above).
DiskFault take_fault(const std::uint8_t*& data, std::size_t& size) {
  DiskFault f;
  if (size == 0) return f;
  const unsigned b = data[0];
  ++data;
  --size;
  const unsigned pick = b >> 4;
  switch (b & 3) {
    case 0:
      return f;
    case 1:
      f.op = DiskFault::Op::Write;
      f.err = error_of(kWriteErrors, pick);
      break;
    case 2:
      f.op = DiskFault::Op::Close;
      f.err = error_of(kCloseErrors, pick);
      break;
    default:
      f.op = DiskFault::Op::Open;
      f.err = error_of(kOpenErrors, pick);
      break;
  }
  f.made_new = (b & 4) == 0;
  f.every = (b & 8) != 0;
  if (size > 0) {
    f.file = data[0];
    ++data;
    --size;
  }
  if (f.op == DiskFault::Op::Write) f.at = take16(data, size);
  return f;
}

// Takes the choice from the front of the input and leaves the record file's bytes behind.
Choice take_choice(const std::uint8_t*& data, std::size_t& size) {
  Choice c;
  if (size == 0) {
    c.channels.all_channels = true;
    return c;
  }
  const std::uint8_t b = data[0];
  ++data;
  --size;
  c.selective = (b & 1) != 0;
  c.interpreter = (b & 2) != 0;
  c.ktest = (b & 4) != 0 ? 1 : 0;
  c.channels.all_channels = !c.selective;
  c.fault = take_fault(data, size);
  if (c.selective) {
    const int n = ((b >> 3) & 3) + 1;
    for (int k = 0; k < n; ++k)
      c.channels.requested[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(take16(data, size));
    c.channels.n_requested = n;
    c.channels.wanted = c.channels.requested[0];
  }
  if ((b & 32) != 0) c.room = take16(data, size);
  if ((b & 64) != 0) {
    const std::size_t n = std::min<std::size_t>(size, 12);
    c.name.assign(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
  }
  if ((b & 128) != 0 && size >= 7) {
    c.stamp.year = 1900 + (data[0] | (data[1] << 8)) % 400;
    c.stamp.month = 1 + data[2] % 12;
    c.stamp.day = 1 + data[3] % 28;
    c.stamp.hour = data[4] % 24;
    c.stamp.minute = data[5] % 60;
    c.stamp.second = data[6] % 60;
    data += 7;
    size -= 7;
  }
  return c;
}

// What a run leaves behind.
struct Outcome {
  std::map<std::string, MemoryDisk::Node> files;
  std::vector<std::string> screen, commands;
  std::optional<std::string> stop;
  std::string shortfall;  // what the split says it did not do
  bool marker = false;    // the run keeps its marker: it stopped, fell short or lost report lines
  ChannelChoice channels;
  std::vector<std::string> made;  // the channel files made, in the order made (not compared)
};

bool same(const FileStamp& a, const FileStamp& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

bool same(const Outcome& a, const Outcome& b) {
  if (a.screen != b.screen || a.commands != b.commands || a.stop != b.stop || a.shortfall != b.shortfall ||
      a.marker != b.marker)
    return false;
  if (a.channels.found != b.channels.found || a.channels.wanted != b.channels.wanted) return false;
  if (a.files.size() != b.files.size()) return false;
  for (auto i = a.files.begin(), j = b.files.begin(); i != a.files.end(); ++i, ++j)
    if (i->first != j->first || i->second.dir != j->second.dir || i->second.data != j->second.data ||
        !same(i->second.mtime, j->second.mtime))
      return false;
  return true;
}

Outcome split_once(const Way& way, Choice c, std::string_view record) {
  FuzzRun f(way);
  f.disk.fault = c.fault;
  Run& r = f.run;
  // The record file lies where the name leads; a name that leads to a directory (or to the
  // working directory itself) finds no record file there.
  const std::string path = MemoryDisk::norm(r.names.host(c.name));
  if (!path.empty() && f.disk.stat(path).kind != Kind::Directory) f.disk.put(path, std::string(record), c.stamp);
  if (c.room >= 0) f.disk.capacity = static_cast<long long>(record.size()) + c.room;

  Outcome out;
  if (!c.interpreter) {
    r.runner = [&out](std::string_view command) {
      out.commands.emplace_back(command);
      return 0;
    };
  }

  std::int32_t in_lu = -1, chan_lu = -1;
  try {
    // Start-up as the run driver makes it: the report designated to the router and opened.
    const std::int32_t report_lu = nextlu(r);
    mesag(r, "Initialize", -report_lu);
    open_file(r, report_lu, "Tessaron.log", "output", 42);
    in_lu = nextlu(r);
    chan_lu = nextlu(r);
    write_report_header(r);
    out.shortfall =
        split_file(r, c.name, in_lu, chan_lu, c.ktest, r.splitter().split_state(), r.splitter().dating(), c.channels);
    // The run driver removes the marker only where the split did all it was asked and the
    // report is on the disk in full.
    out.marker = !out.shortfall.empty() || r.files.flush(report_lu) != IoStatus::Ok;
  } catch (const Stop& s) {
    // The end of the run, as run_program takes it.
    out.stop = s.text;
    out.marker = true;
  }

  // The split closes both of its units on every way out, a stop included.
  if ((in_lu >= 0 && r.files.is_open(in_lu)) || (chan_lu >= 0 && r.files.is_open(chan_lu))) {
    std::fputs("split_fuzz: a unit of the split was left open\n", stderr);
    std::abort();
  }
  r.files.close_all();
  // Nothing of this split may be left in a pool that the next one is handed.
  if (const auto& pool = r.splitter().split_state().pool; pool && !pool->wait_idle(std::chrono::seconds(5))) {
    std::fputs("split_fuzz: work of the split was left in the worker pool after it ended\n", stderr);
    std::abort();
  }
  out.files = f.disk.nodes;
  out.screen = f.con.lines;
  out.channels = c.channels;
  out.made = f.disk.made;
  return out;
}

// Writes what a run left to standard error, for the report of a finding.
void show(const char* way, const Outcome& o) {
  std::fprintf(stderr, "--- %s: stop %s, shortfall \"%s\", marker %s, found %d, wanted %d\n", way,
               o.stop ? ("\"" + *o.stop + "\"").c_str() : "none", o.shortfall.c_str(), o.marker ? "kept" : "removed",
               o.channels.found, o.channels.wanted);
  for (const std::string& line : o.screen) std::fprintf(stderr, "screen: %s\n", line.c_str());
  for (const std::string& command : o.commands) std::fprintf(stderr, "command: %s\n", command.c_str());
  for (const auto& [path, node] : o.files)
    std::fprintf(stderr, "file %s: %s%zu bytes\n", path.c_str(), node.dir ? "directory, " : "", node.data.size());
  if (const auto report = o.files.find("Tessaron.log"); report != o.files.end())
    std::fprintf(stderr, "report:\n%s\n", report->second.data.c_str());
}

// Ends the fuzzing process with both outcomes where a way's differs from the plain one.
void require_same(const Outcome& plain, const Outcome& other, const char* way, const char* what) {
  if (same(plain, other)) return;
  std::fprintf(stderr, "split_fuzz: %s\n", what);
  show("plain", plain);
  show(way, other);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Choice c = take_choice(data, size);
  const std::string_view record(reinterpret_cast<const char*>(data), size);
  const auto plain = split_once(kPlain, c, record);
  // Replaying an input with SPLIT_FUZZ_SHOW=1 shows what it makes of the split.
  static const bool showing = std::getenv("SPLIT_FUZZ_SHOW") != nullptr;
  if (showing) show("plain", plain);
  // The channel file the fault is in, by the path the plain split made it at: the workers make
  // their files in an order of their own.
  Choice t = c;
  t.fault = testing::by_path(c.fault, plain.made);
  require_same(plain, split_once(kThreaded, t, record), "threaded",
               "the split on worker threads differs from the plain one");
  require_same(plain, split_once(kThreadedSmallWindows, t, record), "threaded, short pieces",
               "the split differs when the record file is read in short pieces");
  require_same(plain, split_once(kPlainSmallWindows, t, record), "plain, short pieces",
               "the split on one thread differs when the record file is read in short pieces");
  require_same(plain, split_once(kSideBySide, t, record), "side by side",
               "the split differs when the blocks are read side by side");
  require_same(plain, split_once(kSideBySideSmallWindows, t, record), "side by side, short pieces",
               "the split differs when the blocks are read side by side in short pieces");
  return 0;
}
