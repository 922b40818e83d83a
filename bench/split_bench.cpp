// Splitting a large record file on the real disk, side by side with cat writing the same bytes to
// one file and csplit cutting the same file after every end-of-channel line, on all the cores
// and again with the split and cat both kept to one core (as taskset -c 0 would); the ratios
// of their times are printed at the end. The split also runs on one thread and without reading
// ahead, and on a record file of 48 long channels beside cat of that file. And the peak memory
// of a split, also of a record file whose one data line is 300 MB.
//
// Then the cases the speed targets bound, in rounds that run each contender once as a process,
// one after the other, so that the ratio of each round meets one load of the machine: the
// program against the floor program (bench/floor: the same channel files with the least work,
// checked first to make what the program makes) and against `cat`, for the 400 channels on 7
// threads and on one core (there the floor reads with read() into one buffer), 999 short
// channels (also against the program on one thread and `csplit` on one core) and 400 channels
// in 16 MB. The median of each ratio is printed at the end.
//
// The record files are made at start in a scratch directory under the system's temporary
// directory and removed at the end.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "diagnostics/mesag.h"
#include "files/nextlu.h"
#include "files/open_file.h"
#include "give_up.h"
#include "platform/stop.h"
#include "platform/system/real_platform.h"
#include "processes.h"
#include "run.h"
#include "splitter/split_file.h"
#include "splitter/splitter.h"

namespace fs = std::filesystem;
using namespace tessaron;
using tessaron::bench::OneCore;

namespace {

// The two record files of about 390 MB: many short channels, and few long ones.
struct Shape {
  int channels, lines;
};
constexpr Shape kMany{400, 12000};
constexpr Shape kLong{48, 99000};
// And two smaller ones: 999 short channels (about 9 MB), and 400 channels in 16 MB.
constexpr Shape kShort{999, 100};
constexpr Shape kMid{400, 500};
constexpr std::size_t kBigLine = 300u << 20;

fs::path g_root;                                   // the scratch directory
fs::path g_record, g_long, g_big, g_short, g_mid;  // the record files
std::uintmax_t g_bytes = 0;                        // size of the record file of many channels
std::map<std::string, double> g_seconds;           // mean wall time of each contender, by name

// Ends the bench on a failure without leaving the generated files behind.
[[noreturn]] void fail(const std::string& why) { tessaron::bench::give_up(g_root, why); }

// Keeps only the last two screen lines, shown should a split stop.
class SilentConsole : public Console {
 public:
  void line(std::string_view l) override {
    prev.swap(last);
    last.assign(l);
  }
  void prompt(std::string_view) override {}
  bool read_line(std::string& out) override {
    out.clear();
    return false;
  }
  std::string prev, last;
};

void put(std::FILE* f, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
}

std::string pad80(std::string s) {
  s.resize(80, ' ');
  return s;
}

void write_header(std::FILE* f, int chan, int lines) {
  char sc[96];
  // The two-digit field in columns 6-7, the station-channel number in 28-30.
  std::snprintf(sc, sizeof sc, "Sta. %2d  Example Stn. Chan %3d  Orientation: %3d deg", chan % 100, chan,
                (chan * 90) % 360);
  put(f, pad80("CORRECTED ACCELEROGRAM   SYNTHETIC BENCHMARK RECORD"));
  put(f, "Benchmark record; every value below is made up.");
  put(f, pad80("Event: none (synthetic)          Origin: 2026/12/30 12:00:00 UTC"));
  put(f, "Station: Example Valley Hill     Lat 34.000N  Lon 118.000W");
  put(f, "Instrument: synthetic            Sampling: 200 sps");
  put(f, "Processing: none                 Units: cm/sec/sec");
  put(f, "Filter band: 0.10 - 25.00 Hz");
  put(f, sc);
  put(f, "Peak acceleration:  10.00 cm/sec/sec at  1.25 sec");
  char pts[96];
  std::snprintf(pts, sizeof pts, "%6d points of acceleration, 8 values per line, format (8f10.4)", lines * 8);
  put(f, pts);
}

// Channels of data lines, each eight values in 10 columns: 400 of 12,000 lines or 48 of 99,000,
// about 390 MB either way.
void make_record(const fs::path& p, Shape shape) {
  std::vector<std::string> lines(1024);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char buf[96];
    int n = 0;
    for (int k = 0; k < 8; ++k) {
      const double t = static_cast<double>(i * 8 + static_cast<std::size_t>(k)) * 0.005;
      n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%10.4f",
                         9.5 * std::sin(6.1 * t) * std::exp(-0.3 * t) + 0.7 * std::cos(23.0 * t));
    }
    lines[i].assign(buf, static_cast<std::size_t>(n));
  }
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) fail("cannot write " + p.string());
  static char buf[1 << 20];
  std::setvbuf(f, buf, _IOFBF, sizeof buf);
  for (int c = 1; c <= shape.channels; ++c) {
    write_header(f, c, shape.lines);
    for (int i = 0; i < shape.lines; ++i) put(f, lines[static_cast<std::size_t>(i * 7 + c) % lines.size()]);
    put(f, "/&  end of channel");
  }
  std::fclose(f);
}

// One channel whose only data line is 300 MB long.
void make_big(const fs::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) fail("cannot write " + p.string());
  write_header(f, 1, 1);
  const std::string chunk(1 << 20, '7');
  for (std::size_t n = 0; n < kBigLine; n += chunk.size()) std::fwrite(chunk.data(), 1, chunk.size(), f);
  std::fputc('\n', f);
  put(f, "/&");
  std::fclose(f);
}

// A fresh directory to write into, the working directory until the next one. What earlier runs
// wrote is removed and the disk brought up to date first, so that no contender pays for the
// write-back of another's output.
fs::path fresh_dir(const char* name) {
  fs::current_path(g_root);
  for (const char* d : {"split", "cat", "csplit", "bysize", "memory", "out"}) fs::remove_all(g_root / d);
  ::sync();
  const fs::path d = g_root / name;
  fs::create_directories(d);
  fs::current_path(d);
  return d;
}

// How a split is run: as the program runs it, or without one of its pieces of machinery.
enum class Way { Full, OneThread, NoReadAhead };

// Splits a record file into all its channels in the working directory, as a run does: the
// report designated and opened, the units taken from nextlu, fd dating through the interpreter.
void split_all(const fs::path& record, Way way = Way::Full) {
  RealDisk disk;
  RealDirWatcher dirs;
  SilentConsole con;
  SystemClock clock;
  Settings settings;
  if (way == Way::OneThread) settings.threads = 1;
  Platform platform{disk, dirs, con, clock, settings, {"tessaron"}, ""};
  Run r{platform};
  if (way == Way::NoReadAhead) r.splitter().split_state().read_ahead = false;
  std::int32_t lu = nextlu(r);
  std::int32_t w = -lu;
  mesag(r, "Initialize", w);
  open_file(r, lu, "Tessaron.log", "output", 42);
  const std::int32_t in = nextlu(r), chan = nextlu(r);
  ChannelChoice choice;
  choice.all_channels = true;
  // The record file lies in the scratch directory, one level up: a name of at most 12 characters.
  try {
    split_file(r, "../" + record.filename().string(), in, chan, 0, r.splitter().split_state(), r.splitter().dating(),
               choice);
  } catch (const Stop& s) {
    // Only the bench's own driver looks at a stop, as main does for the program.
    fail("split stopped:\n" + con.prev + "\n" + con.last + "\n" + s.text);
  }
  r.files.close_all();
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) fail("failed: " + command);
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Times a contender, from a fresh output directory each time; the user and system CPU time of
// the process and its children are reported beside the wall time.
template <class F>
void contend(benchmark::State& state, const char* name, const char* dir, std::size_t files, F&& f) {
  double user = 0, sys = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_dir(dir);
    struct rusage s0 {
    }, c0{}, s1{}, c1{};
    ::getrusage(RUSAGE_SELF, &s0);
    ::getrusage(RUSAGE_CHILDREN, &c0);
    const auto t0 = std::chrono::steady_clock::now();
    state.ResumeTiming();
    f();
    state.PauseTiming();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ::getrusage(RUSAGE_SELF, &s1);
    ::getrusage(RUSAGE_CHILDREN, &c1);
    // Each contender must have made its files, or its time means nothing.
    const auto made = static_cast<std::size_t>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
    if (made != files)
      fail(std::string(dir) + " made " + std::to_string(made) + " files, not " + std::to_string(files));
    user += seconds(s1.ru_utime) - seconds(s0.ru_utime) + seconds(c1.ru_utime) - seconds(c0.ru_utime);
    sys += seconds(s1.ru_stime) - seconds(s0.ru_stime) + seconds(c1.ru_stime) - seconds(c0.ru_stime);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(g_bytes) * state.iterations());
  const double n = static_cast<double>(state.iterations());
  g_seconds[name] = wall / n;
  state.counters["user_ms"] = 1000 * user / n;
  state.counters["sys_ms"] = 1000 * sys / n;
}

void BM_Cat(benchmark::State& state) {
  contend(state, "cat", "cat", 1, [] { run("cat '" + g_record.string() + "' > one.file"); });
}

// The channel files and the report.
void BM_Split(benchmark::State& state) {
  contend(state, "split", "split", kMany.channels + 1, [] { split_all(g_record); });
}

// The record file of 48 long channels: each channel file spans many windows.
void BM_CatLong(benchmark::State& state) {
  contend(state, "cat, long", "cat", 1, [] { run("cat '" + g_long.string() + "' > one.file"); });
}

// A split of either record file, as the program runs it or without a piece of its machinery: on
// the run's thread alone, without reading ahead, or with each channel file's pieces written at
// their own places by several workers at once.
void BM_SplitWay(benchmark::State& state, const char* name, const fs::path* record, Shape shape, Way way) {
  contend(state, name, "split", static_cast<std::size_t>(shape.channels) + 1, [&] { split_all(*record, way); });
}

// The ways of splitting that run after the contenders above, each by the name its ratio to cat
// is printed under.
struct WayCase {
  const char* name;
  const fs::path* record;
  Shape shape;
  Way way;
};
const WayCase kWays[] = {
    {"split, 1 thread", &g_record, kMany, Way::OneThread},
    {"split, no ahead", &g_record, kMany, Way::NoReadAhead},
    {"split, long", &g_long, kLong, Way::Full},
    {"long, 1 thread", &g_long, kLong, Way::OneThread},
    {"long, no ahead", &g_long, kLong, Way::NoReadAhead},
};

void BM_Csplit(benchmark::State& state) {
  // A cut after every line that begins "/&"; -z drops the empty piece after the last one.
  contend(state, "csplit", "csplit", kMany.channels,
          [] { run("csplit -s -z -n 3 -f chan '" + g_record.string() + "' '/^\\/&/+1' '{*}'"); });
}

// The same two on one core: the split then has no workers beside it.
void BM_CatOneCore(benchmark::State& state) {
  const OneCore pin;
  contend(state, "cat, one core", "cat", 1, [] { run("cat '" + g_record.string() + "' > one.file"); });
}

void BM_SplitOneCore(benchmark::State& state) {
  const OneCore pin;
  contend(state, "split, one core", "split", kMany.channels + 1, [] { split_all(g_record); });
}

// A reference, not a contender: the same bytes cut into as many files by size alone, with no
// line looked at. It shows what creating and filling that many files costs by itself; cat copies
// into one file and, where the file system allows it, inside the kernel.
void BM_SplitBySize(benchmark::State& state) {
  contend(state, "split -n", "bysize", kMany.channels,
          [] { run("split -n " + std::to_string(kMany.channels) + " '" + g_record.string() + "'"); });
}

// The peak resident size of the program splitting a record file (or answering "where?", for the
// baseline), in MB. The program runs as a grandchild of this bench through a fresh copy of the
// bench (its --peak-of mode): the system counts into a process's peak what it held before it
// started the program, and a fork of this bench holds the bench's own memory.
double peak_mb(const fs::path* record) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) fail("cannot find the bench's own program");
  if (record) {
    fresh_dir("memory");
  } else {
    fs::current_path(g_root);
  }
  const std::string word = record ? "../" + record->filename().string() : std::string("where?");
  const std::string command = "'" + self.string() + "' --peak-of '" TESSARON_BIN "' '" + word + "'";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) fail("cannot run: " + command);
  long kb = -1;
  if (std::fscanf(p, "%ld", &kb) != 1) kb = -1;
  if (::pclose(p) != 0 || kb < 0) fail("the measured run failed: " + command);
  return static_cast<double>(kb) / 1024.0;
}

// The --peak-of mode: runs the program with its words, its screen thrown away, and prints the
// peak resident size of that run alone in KB.
int peak_of(char** argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  std::printf("%ld\n", ru.ru_maxrss);
  return 0;
}

void BM_PeakMemory(benchmark::State& state) {
  double base = 0, split = 0, longer = 0, big = 0;
  for (auto _ : state) {
    base = peak_mb(nullptr);
    split = peak_mb(&g_record);
    longer = peak_mb(&g_long);
    big = peak_mb(&g_big);
  }
  state.counters["baseline_MB"] = base;
  state.counters["split_MB"] = split;
  state.counters["split_long_MB"] = longer;
  state.counters["split_300MB_line_MB"] = big;
}

// A contender of the rounds below: a program, its words and settings, the files it leaves in its
// output directory, whether it runs on one core, and where its standard output goes.
struct Contender {
  std::string name;
  std::string program;
  std::vector<std::string> words;
  std::vector<std::string> env;
  std::size_t files;
  bool one_core = false;
  std::string out = {};
};

std::map<std::string, std::vector<double>> g_rounds;  // the wall time of each round, by contender

// The record file's name as the contenders give it, from their output directory.
std::string up(const fs::path& record) { return "../" + record.filename().string(); }

Contender tessaron(const std::string& name, const fs::path& record, Shape shape, unsigned threads,
                   bool one_core = false) {
  std::vector<std::string> env;
  if (threads) env.push_back("TESSARON_THREADS=" + std::to_string(threads));
  return {name, TESSARON_BIN, {up(record)}, env, static_cast<std::size_t>(shape.channels) + 1, one_core};
}

Contender floor_of(const std::string& name, const fs::path& record, Shape shape, unsigned threads) {
  return {name,
          FLOOR_BIN,
          {"--threads", std::to_string(threads), up(record)},
          {},
          static_cast<std::size_t>(shape.channels)};
}

Contender read_floor(const std::string& name, const fs::path& record, Shape shape) {
  return {name, FLOOR_BIN, {"--read", up(record)}, {}, static_cast<std::size_t>(shape.channels), true};
}

Contender cat_of(const std::string& name, const fs::path& record, bool one_core = false) {
  return {name, "cat", {up(record)}, {}, 1, one_core, "one.file"};
}

// Ends the bench unless the floor program, with the words floor_words, makes the channel files
// that tessaron makes of record: only then is it a floor.
void check_floor(const fs::path& record, const std::vector<std::string>& floor_words) {
  const std::string why = bench::floor_differs(g_root, TESSARON_BIN, FLOOR_BIN, record.string(), floor_words);
  if (!why.empty()) fail("the floor program is no floor of " + record.string() + ": " + why);
}

// Each round runs every contender once, one after the other, each from a fresh output directory
// with the disk written out, so that the ratios of a round meet the same load of the machine.
void rounds(benchmark::State& state, const std::vector<Contender>& cs) {
  for (auto _ : state) {
    double total = 0;
    for (const Contender& c : cs) {
      fresh_dir("out");
      bench::Ran r;
      if (c.one_core) {
        const OneCore pin;
        r = bench::run_timed(c.program, c.words, c.env, c.out);
      } else {
        r = bench::run_timed(c.program, c.words, c.env, c.out);
      }
      if (!r.ok || fs::exists("SplitWas.bad")) fail(c.name + " failed");
      const auto made = static_cast<std::size_t>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
      if (made != c.files) fail(c.name + " made " + std::to_string(made) + " files, not " + std::to_string(c.files));
      g_rounds[c.name].push_back(r.wall);
      total += r.wall;
    }
    state.SetIterationTime(total);
  }
  fs::current_path(g_root);
}

// The cases the speed targets bound, each side by side with the floor program (checked first to
// make the same channel files) and `cat`; on 7 threads where not on one core.
void BM_Floor389(benchmark::State& state) {
  check_floor(g_record, {"--threads", "7"});
  rounds(state, {tessaron("389 MB, 7 cores", g_record, kMany, 7), floor_of("389 MB floor", g_record, kMany, 7),
                 cat_of("389 MB cat", g_record)});
}

void BM_FloorOneCore(benchmark::State& state) {
  check_floor(g_record, {"--read"});
  rounds(state, {tessaron("one core", g_record, kMany, 0, true), read_floor("one core read() floor", g_record, kMany),
                 cat_of("one core cat", g_record, true)});
}

void BM_FloorShort(benchmark::State& state) {
  check_floor(g_short, {"--threads", "7"});
  rounds(state, {tessaron("999 short, 7 cores", g_short, kShort, 7),
                 floor_of("999 short floor", g_short, kShort, 7),
                 tessaron("999 short, 1 thread", g_short, kShort, 1),
                 {"999 short csplit, one core",
                  "csplit",
                  {"-s", "-z", "-n", "3", "-f", "chan", up(g_short), "/^\\/&/+1", "{*}"},
                  {},
                  static_cast<std::size_t>(kShort.channels),
                  true},
                 cat_of("999 short cat", g_short)});
}

void BM_FloorMid(benchmark::State& state) {
  check_floor(g_mid, {"--threads", "7"});
  rounds(state, {tessaron("16 MB, 7 cores", g_mid, kMid, 7), floor_of("16 MB floor", g_mid, kMid, 7),
                 cat_of("16 MB cat", g_mid)});
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median of the ratios a / b of the rounds, each of whose two runs met the same load.
void round_ratio(const char* a, const char* b, const char* target) {
  const auto x = g_rounds.find(a), y = g_rounds.find(b);
  if (x == g_rounds.end() || y == g_rounds.end()) return;
  std::vector<double> r;
  for (std::size_t i = 0; i < x->second.size() && i < y->second.size(); ++i) r.push_back(x->second[i] / y->second[i]);
  std::sort(r.begin(), r.end());
  std::printf("  %-20s / %-26s %5.2f (rounds %.2f-%.2f%s%s)\n", a, b, median(r), r.front(), r.back(),
              *target ? "; target " : "", target);
}

void print_round_ratios() {
  std::printf("\nmedian wall time of each contender in the rounds side by side:\n");
  for (const auto& [name, times] : g_rounds) std::printf("  %-26s %8.1f ms\n", name.c_str(), 1000 * median(times));
  std::printf("median of the ratios of each round:\n");
  round_ratio("389 MB, 7 cores", "389 MB floor", "<= 1.25");
  round_ratio("389 MB, 7 cores", "389 MB cat", "");
  round_ratio("one core", "one core read() floor", "<= 1.1");
  round_ratio("one core", "one core cat", "");
  round_ratio("999 short, 7 cores", "999 short floor", "<= 2.0");
  round_ratio("999 short, 7 cores", "999 short, 1 thread", "<= 1.0");
  round_ratio("999 short, 7 cores", "999 short csplit, one core", "");
  round_ratio("999 short, 7 cores", "999 short cat", "");
  round_ratio("16 MB, 7 cores", "16 MB floor", "<= 1.5");
  round_ratio("16 MB, 7 cores", "16 MB cat", "");
}

}  // namespace

BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Csplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SplitBySize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CatOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SplitOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--peak-of") return peak_of(argv + 2);
  benchmark::Initialize(&argc, argv);
  const fs::path start = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "tessaron-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  g_root = tmpl;
  g_record = g_root / "REC.V2";
  g_long = g_root / "LONG.V2";
  g_big = g_root / "BIG.V2";
  make_record(g_record, kMany);
  make_record(g_long, kLong);
  make_big(g_big);
  g_short = g_root / "SHORT.V2";
  g_mid = g_root / "MID.V2";
  make_record(g_short, kShort);
  make_record(g_mid, kMid);
  g_bytes = fs::file_size(g_record);
  benchmark::AddCustomContext("record_file_MB", std::to_string(g_bytes / 1000000));
  benchmark::RegisterBenchmark("BM_CatLong", BM_CatLong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
  for (const WayCase& w : kWays)
    benchmark::RegisterBenchmark(w.name,
                                 [w](benchmark::State& st) { BM_SplitWay(st, w.name, w.record, w.shape, w.way); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  const auto side_by_side = [](const char* name, void (*f)(benchmark::State&), int rounds) {
    benchmark::RegisterBenchmark(name, f)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rounds);
  };
  side_by_side("BM_Floor389", BM_Floor389, 7);
  side_by_side("BM_FloorOneCore", BM_FloorOneCore, 5);
  side_by_side("BM_FloorShort", BM_FloorShort, 15);
  side_by_side("BM_FloorMid", BM_FloorMid, 15);
  // Read once so that every contender starts from the page cache.
  run("cat '" + g_record.string() + "' '" + g_long.string() + "' '" + g_short.string() + "' '" + g_mid.string() +
      "' > /dev/null");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The ratios of the contenders that ran side by side.
  const auto ratio = [](const char* a, const char* b) {
    const auto x = g_seconds.find(a), y = g_seconds.find(b);
    if (x != g_seconds.end() && y != g_seconds.end() && y->second > 0)
      std::printf("%-16s / %-14s %6.2f\n", a, b, x->second / y->second);
  };
  ratio("split", "cat");
  ratio("split, 1 thread", "cat");
  ratio("split, no ahead", "cat");
  ratio("split, long", "cat, long");
  ratio("long, 1 thread", "cat, long");
  ratio("long, no ahead", "cat, long");
  ratio("split", "csplit");
  ratio("split, one core", "cat, one core");
  print_round_ratios();
  fs::current_path(start);
  fs::remove_all(g_root);
  return 0;
}
