// Whole runs of the program, timed as a user meets them:
// - the split of a 3.6 MB record file of 400 channels in a directory that holds 0, 2,000 or
//   32,000 other files, whose cost should not grow with the directory;
// - a wildcard run over one small record file against the same split with the file named,
//   whose difference is the listing alone, with the processor time the run used; once with
//   both in one directory for every round, once with each round in directories of its own and
//   the contenders taking turns to go first;
// - the split in a directory of 100,000 other files with the kernel's reports of directory
//   changes taken away (a library preloaded into the program makes them fail as at the
//   process's limit) against the same run with them.
// - a 9 KB record file of one block split against `cp` of it, both as processes in the same
//   directory: what a small run costs beyond starting a process and copying its bytes;
// - 300 small stations, one directory each, split by the README's batch recipe (xargs, seven
//   at a time) against the same recipe with `cp` in place of the program;
// - the directory listing machinery switched off in parts (a build of the program for the
//   benchmarks alone): the names of a large directory read on one thread instead of in ranges
//   of their hash on several, and no listing kept (every lookup reads the names afresh),
//   among 32,000 and 100,000 other files;
// - on one core, the split among 100,000 and among 300,000 other files against the same in an
//   empty directory, by the program and by the floor program (bench/floor: the same channel
//   files with the least work, checked first to make what the program makes).
// Each prints its ratio. The directories of other files are made once and shared by the cases. The files are made at
// start in a scratch directory under the system's temporary directory and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "give_up.h"
#include "processes.h"
#include "support/record_file.h"

namespace fs = std::filesystem;
using namespace tessaron::testing;

namespace {

constexpr int kChannels = 400;
constexpr int kDataLines = 110;  // of 80 characters: about 3.6 MB in all

fs::path g_root;
std::map<std::string, std::vector<double>> g_wall;  // seconds of each run, by case
std::map<std::string, double> g_cpu;                // processor seconds of the last run, by case

[[noreturn]] void fail(const std::string& why) { tessaron::bench::give_up(g_root, why); }

void write_file(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
  if (!out) fail("cannot write " + p.string());
}

std::string station_of(int channels, int data_lines) {
  std::vector<Block> blocks;
  for (int c = 1; c <= channels; ++c) {
    Block b = chan_block(c, 0);
    for (int k = 0; k < data_lines; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f", c * 0.5, k * 0.25, -1.5,
                    2.25, k * -0.125, 3.0, c * -0.75, 0.5);
      b.data.emplace_back(line);
    }
    blocks.push_back(std::move(b));
  }
  return record_file(blocks);
}

// Runs a case's program; returns its wall time and adds its processor time to cpu.
double run_program(const std::string& program, const std::vector<std::string>& words,
                   const std::vector<std::string>& env, double& cpu) {
  const tessaron::bench::Ran r = tessaron::bench::run_timed(program, words, env);
  if (!r.ok) fail(program + " failed");
  cpu += r.cpu;
  return r.wall;
}

// Removes what a run left in the working directory (everything but the files whose names begin
// with keep) after checking that it ended normally with `files` channel files.
void tidy(const char* keep, std::size_t files) {
  if (fs::exists("SplitWas.bad")) fail("the run did not end normally");
  std::size_t made = 0;
  std::vector<fs::path> gone;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    if (n.rfind(keep, 0) == 0) continue;
    if (n.rfind("chan", 0) == 0) ++made;
    gone.push_back(e.path());
  }
  if (made != files) fail("the run made " + std::to_string(made) + " channel files, not " + std::to_string(files));
  for (const fs::path& p : gone) fs::remove(p);
}

// One case: the words of a run, the directory it runs in, and what it must leave there; the
// settings put in its environment, the program it runs, and how what it left is checked and
// removed, where not by tidy.
struct Case {
  std::string name;
  fs::path dir;
  std::vector<std::string> words;
  const char* keep;
  std::size_t files;
  std::vector<std::string> env = {};
  std::string program = TESSARON_BIN;
  std::function<void()> tidy_up = {};
  bool one_core = false;
};

// Runs each case once an iteration, one after the other, so that the cases are measured side by
// side under the same load of the machine; the iteration's time is the sum.
void side_by_side(benchmark::State& state, const std::vector<Case>& cases) {
  ::sync();  // what making the directories wrote is on the disk before the first run
  std::map<std::string, double> cpu;
  for (auto _ : state) {
    double total = 0;
    for (const Case& c : cases) {
      fs::current_path(c.dir);
      double wall = 0;
      if (c.one_core) {
        const tessaron::bench::OneCore pin;
        wall = run_program(c.program, c.words, c.env, cpu[c.name]);
      } else {
        wall = run_program(c.program, c.words, c.env, cpu[c.name]);
      }
      g_wall[c.name].push_back(wall);
      total += wall;
      if (c.tidy_up)
        c.tidy_up();
      else
        tidy(c.keep, c.files);
    }
    state.SetIterationTime(total);
  }
  for (const Case& c : cases) g_cpu[c.name] = cpu[c.name] / static_cast<double>(state.iterations());
  fs::current_path(g_root);
}

// A directory holding `others` empty files besides what the runs make; the record file lies one
// up. Each is made once, at its first use, and kept for every case that uses it.
fs::path directory_with(int others) {
  const fs::path d = g_root / ("dir" + std::to_string(others));
  if (fs::exists(d)) return d;
  fs::create_directories(d);
  for (int i = 0; i < others; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "other%05d.dat", i);
    const int fd = ::open((d / n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0) fail("cannot make " + (d / n).string());
  }
  return d;
}

void BM_SplitAmongOthers(benchmark::State& state) {
  std::vector<Case> cases;
  for (int others : {0, 2000, 32000})
    cases.push_back(
        Case{"others " + std::to_string(others), directory_with(others), {"../REC.V2"}, "other", kChannels});
  side_by_side(state, cases);
}

// One small record file alone in its directory, named and matched by a pattern.
void BM_OneSmallFile(benchmark::State& state) {
  const fs::path d = g_root / "small";
  fs::create_directories(d);
  write_file(d / "small.v2", station_of(3, 20));
  side_by_side(state, {Case{"named", d, {"small.v2"}, "small", 3}, Case{"wildcard", d, {"*.v2"}, "small", 3}});
}

// The same two runs, each round in two directories made for it (the record file written in each
// before either run), the contender that goes first taking turns: neither meets the files the
// other's runs of the earlier rounds made and removed in its directory, nor always runs second.
void BM_OneSmallFileFresh(benchmark::State& state) {
  const fs::path d = g_root / "small-fresh";
  const std::string record = station_of(3, 20);
  const Case cases[2] = {Case{"named, fresh", {}, {"small.v2"}, "small", 3},
                         Case{"wildcard, fresh", {}, {"*.v2"}, "small", 3}};
  std::map<std::string, double> cpu;
  int round = 0;
  for (auto _ : state) {
    fs::path dirs[2];
    for (int k = 0; k < 2; ++k) {
      dirs[k] = d / ("r" + std::to_string(round) + "-" + std::to_string(k));
      fs::create_directories(dirs[k]);
      write_file(dirs[k] / "small.v2", record);
    }
    ::sync();
    double total = 0;
    for (int j = 0; j < 2; ++j) {
      const int k = (round + j) % 2;
      const Case& c = cases[k];
      fs::current_path(dirs[k]);
      const double wall = run_program(c.program, c.words, c.env, cpu[c.name]);
      g_wall[c.name].push_back(wall);
      total += wall;
      tidy(c.keep, c.files);
    }
    fs::current_path(g_root);
    state.SetIterationTime(total);
    ++round;
  }
  for (const Case& c : cases) g_cpu[c.name] = cpu[c.name] / static_cast<double>(state.iterations());
  fs::remove_all(d);
}

// The split in a directory of 100,000 other files, with directory watches and without.
void BM_LargeDirectoryWithoutWatches(benchmark::State& state) {
  const fs::path d = directory_with(100000);
  side_by_side(state, {Case{"watched 100000", d, {"../REC.V2"}, "other", kChannels},
                       Case{"unwatched 100000", d, {"../REC.V2"}, "other", kChannels, {"LD_PRELOAD=" NO_WATCHES_LIB}}});
}

// A record file of one block, 9 KB, split and copied in the same directory.
void BM_SmallFileAgainstCopy(benchmark::State& state) {
  const fs::path d = g_root / "one";
  fs::create_directories(d);
  write_file(d / "one.v2", station_of(1, 110));
  side_by_side(state, {Case{"9 KB split", d, {"one.v2"}, "one", 1},
                       Case{"9 KB cp", d, {"one.v2", "copy.v2"}, "one", 0, {}, "cp"}});
  fs::remove_all(d);
}

constexpr int kStations = 300;
constexpr int kStationChannels = 4;

// Checks that each station's run (or copy) ended normally and made its files, and removes them:
// each directory keeps its record file alone.
void tidy_stations(const fs::path& stations, bool copied) {
  for (const auto& dir : fs::directory_iterator(stations)) {
    std::size_t made = 0;
    bool copy = false;
    std::vector<fs::path> gone;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("st", 0) == 0) continue;
      if (n == "SplitWas.bad") fail("a station's run did not end normally: " + dir.path().string());
      if (n.rfind("chan", 0) == 0) ++made;
      copy = copy || n == "copy.out";
      gone.push_back(e.path());
    }
    if (copied ? !copy : made != kStationChannels) fail("a station's files are missing: " + dir.path().string());
    for (const fs::path& p : gone) fs::remove(p);
  }
}

// The README's recipe for many stations, seven directories at a time, with `command` in place
// of the program's run in each.
std::string stations_recipe(const std::string& command) {
  return "find stations -mindepth 1 -maxdepth 1 -type d -print0 |\n"
         "  TESSARON_EXIT_STATUS=1 xargs -0 -P 7 -n 1 sh -c 'cd \"$1\" || exit 1\n"
         "    " +
         command +
         " >/dev/null ||\n"
         "      { printf \"%s: split failed:\\n%s\\n\" \"$1\" \"$(tail -n 3 Tessaron.log)\"; exit 1; }' sh";
}

// 300 stations of a few blocks each, one directory each, split by the batch recipe and copied by
// the same recipe with `cp`.
void BM_ManyStations(benchmark::State& state) {
  const fs::path d = g_root / "batch";
  const fs::path stations = d / "stations";
  for (int i = 1; i <= kStations; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "%03d", i);
    fs::create_directories(stations / (std::string("s") + n));
    write_file(stations / (std::string("s") + n) / (std::string("st") + n + ".v2"), station_of(kStationChannels, 60));
  }
  // The recipe finds the program on PATH.
  const char* was = std::getenv("PATH");
  const std::string path =
      "PATH=" + fs::path(TESSARON_BIN).parent_path().string() + ":" + (was ? was : "/usr/bin:/bin");
  side_by_side(
      state, {Case{"300 stations",
                   d,
                   {"-c", stations_recipe("tessaron \"*.v2\"")},
                   "",
                   0,
                   {path},
                   "sh",
                   [&stations] { tidy_stations(stations, false); }},
              Case{"300 stations cp", d, {"-c", stations_recipe("cp *.v2 copy.out")}, "", 0, {path}, "sh", [&stations] {
                     tidy_stations(stations, true);
                   }}});
  fs::remove_all(d);
}

// The split among 32,000 and 100,000 other files by the build with switches: as built, with the
// names read on one thread, and with no listing kept.
void BM_ListingSwitches(benchmark::State& state) {
  std::vector<Case> cases;
  std::vector<fs::path> dirs;
  for (int others : {32000, 100000}) {
    dirs.push_back(directory_with(others));
    const std::string n = std::to_string(others);
    cases.push_back(Case{"as built " + n, dirs.back(), {"../REC.V2"}, "other", kChannels, {}, SWITCHES_BIN});
    cases.push_back(Case{
        "one lister " + n, dirs.back(), {"../REC.V2"}, "other", kChannels, {"BENCH_LISTING_THREADS=1"}, SWITCHES_BIN});
    cases.push_back(
        Case{"not kept " + n, dirs.back(), {"../REC.V2"}, "other", kChannels, {"BENCH_KEEP_LISTINGS=0"}, SWITCHES_BIN});
  }
  side_by_side(state, cases);
}

// On one core, the split among 100,000 and among 300,000 other names against the same in an
// empty directory, by tessaron and by the floor program (checked first to make the same channel
// files): what the names cost a run beyond what they cost any program making its files there.
void BM_CrowdedOneCore(benchmark::State& state) {
  const std::string why =
      tessaron::bench::floor_differs(g_root, TESSARON_BIN, FLOOR_BIN, (g_root / "REC.V2").string(), {"--threads", "1"});
  if (!why.empty()) fail("the floor program is no floor of REC.V2: " + why);
  std::vector<Case> cases;
  for (int others : {0, 100000, 300000}) {
    const fs::path d = directory_with(others);
    const std::string n = std::to_string(others);
    cases.push_back(Case{"one core, others " + n, d, {"../REC.V2"}, "other", kChannels, {}, TESSARON_BIN, {}, true});
    cases.push_back(Case{"one core floor, others " + n,
                         d,
                         {"--threads", "1", "../REC.V2"},
                         "other",
                         kChannels,
                         {},
                         FLOOR_BIN,
                         {},
                         true});
  }
  side_by_side(state, cases);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void print_ratios() {
  std::printf("\nmedian wall time of a run, and the ratios the targets bound:\n");
  for (const auto& [name, times] : g_wall)
    std::printf("  %-30s %8.1f ms   cpu %6.1f ms\n", name.c_str(), 1000 * median(times), 1000 * g_cpu[name]);
  // The ratio of each round, whose two runs met the same load of the machine, and their median:
  // steadier on a shared machine than the ratio of the medians, which is shown beside it.
  const auto ratio = [](const char* a, const char* b, const char* bound) {
    if (!g_wall.count(a) || !g_wall.count(b)) return;
    const std::vector<double>& ta = g_wall[a];
    const std::vector<double>& tb = g_wall[b];
    std::vector<double> rounds;
    for (std::size_t i = 0; i < ta.size() && i < tb.size(); ++i) rounds.push_back(ta[i] / tb[i]);
    std::printf("  %s / %s = %.2f (%s%s%sratio of the medians %.2f, processor time %.2f)\n", a, b, median(rounds),
                *bound ? "at most " : "", bound, *bound ? "; " : "", median(ta) / median(tb), g_cpu[a] / g_cpu[b]);
  };
  ratio("others 2000", "others 0", "1.2");
  ratio("others 32000", "others 0", "1.2");
  ratio("wildcard", "named", "1.1");
  ratio("wildcard, fresh", "named, fresh", "1.1");
  ratio("unwatched 100000", "watched 100000", "2");
  ratio("9 KB split", "9 KB cp", "1.5");
  ratio("one core, others 100000", "one core, others 0", "1.5");
  ratio("one core, others 300000", "one core, others 0", "2.0");
  ratio("one core floor, others 100000", "one core floor, others 0", "");
  ratio("one core floor, others 300000", "one core floor, others 0", "");
  ratio("one core, others 0", "one core floor, others 0", "");
  ratio("300 stations", "300 stations cp", "2.0");
  for (const char* n : {"32000", "100000"}) {
    const std::string built = std::string("as built ") + n;
    ratio((std::string("one lister ") + n).c_str(), built.c_str(), "");
    ratio((std::string("not kept ") + n).c_str(), built.c_str(), "");
  }
}

}  // namespace

BENCHMARK(BM_SplitAmongOthers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_OneSmallFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_OneSmallFileFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_LargeDirectoryWithoutWatches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_SmallFileAgainstCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_ManyStations)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_ListingSwitches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_CrowdedOneCore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const fs::path start = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "tessaron-run-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  g_root = tmpl;
  write_file(g_root / "REC.V2", station_of(kChannels, kDataLines));
  benchmark::AddCustomContext("record_file_MB",
                              std::to_string(static_cast<double>(fs::file_size(g_root / "REC.V2")) / 1e6));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  fs::current_path(start);
  fs::remove_all(g_root);
  return 0;
}
