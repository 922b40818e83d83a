// Whole runs of the program, timed as a user meets them:
// - the split of a 3.6 MB record file of 400 channels in a directory that holds 0, 2,000 or
//   32,000 other files, whose cost should not grow with the directory;
// - a wildcard run over one small record file against the same split with the file named,
//   whose difference is the listing alone, with the processor time the run used;
// - the split in a directory of 100,000 other files with the kernel's reports of directory
//   changes taken away (a library preloaded into the program makes them fail as at the
//   process's limit) against the same run with them.
// Each prints its ratio. The files are made at start in a scratch directory under the system's
// temporary directory and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "give_up.h"
#include "support/record_file.h"

namespace fs = std::filesystem;
using namespace tessaron::testing;

extern char** environ;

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

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Runs the program in the working directory with its screen thrown away and the settings in env
// ("NAME=value") added to its environment; returns its wall time and adds its processor time to
// cpu.
double run_program(const std::vector<std::string>& words, const std::vector<std::string>& env, double& cpu) {
  std::vector<std::string> args{TESSARON_BIN};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings(env);
  for (char** e = environ; *e; ++e) settings.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : settings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  timeval t0{}, t1{};
  ::gettimeofday(&t0, nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, TESSARON_BIN, &fa, nullptr, argv.data(), envp.data()) != 0) fail("cannot start the program");
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  ::gettimeofday(&t1, nullptr);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the program failed");
  cpu += seconds(ru.ru_utime) + seconds(ru.ru_stime);
  return seconds(t1) - seconds(t0);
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

// One case: the words of a run, the directory it runs in, and what it must leave there; and
// the settings added to its environment.
struct Case {
  std::string name;
  fs::path dir;
  std::vector<std::string> words;
  const char* keep;
  std::size_t files;
  std::vector<std::string> env = {};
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
      const double wall = run_program(c.words, c.env, cpu[c.name]);
      g_wall[c.name].push_back(wall);
      total += wall;
      tidy(c.keep, c.files);
    }
    state.SetIterationTime(total);
  }
  for (const Case& c : cases) g_cpu[c.name] = cpu[c.name] / static_cast<double>(state.iterations());
  fs::current_path(g_root);
}

// A directory holding `others` files besides what the runs make; the record file lies one up.
fs::path directory_with(int others) {
  const fs::path d = g_root / ("dir" + std::to_string(others));
  fs::create_directories(d);
  for (int i = 0; i < others; ++i) {
    char n[32];
    std::snprintf(n, sizeof n, "other%05d.dat", i);
    std::ofstream(d / n) << "x\n";
  }
  return d;
}

void BM_SplitAmongOthers(benchmark::State& state) {
  std::vector<Case> cases;
  for (int others : {0, 2000, 32000})
    cases.push_back(Case{"others " + std::to_string(others), directory_with(others), {"../REC.V2"}, "other", kChannels});
  side_by_side(state, cases);
  for (const Case& c : cases) fs::remove_all(c.dir);
}

// One small record file alone in its directory, named and matched by a pattern.
void BM_OneSmallFile(benchmark::State& state) {
  const fs::path d = g_root / "small";
  fs::create_directories(d);
  write_file(d / "small.v2", station_of(3, 20));
  side_by_side(state, {Case{"named", d, {"small.v2"}, "small", 3}, Case{"wildcard", d, {"*.v2"}, "small", 3}});
}

// The split in a directory of 100,000 other files, with directory watches and without.
void BM_LargeDirectoryWithoutWatches(benchmark::State& state) {
  const fs::path d = directory_with(100000);
  side_by_side(state, {Case{"watched 100000", d, {"../REC.V2"}, "other", kChannels},
                       Case{"unwatched 100000", d, {"../REC.V2"}, "other", kChannels, {"LD_PRELOAD=" NO_WATCHES_LIB}}});
  fs::remove_all(d);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void print_ratios() {
  std::printf("\nmedian wall time of a run, and the ratios the targets bound:\n");
  for (const auto& [name, times] : g_wall)
    std::printf("  %-16s %8.1f ms   cpu %6.1f ms\n", name.c_str(), 1000 * median(times), 1000 * g_cpu[name]);
  // The ratio of each round, whose two runs met the same load of the machine, and their median:
  // steadier on a shared machine than the ratio of the medians, which is shown beside it.
  const auto ratio = [](const char* a, const char* b, const char* bound) {
    if (!g_wall.count(a) || !g_wall.count(b)) return;
    const std::vector<double>& ta = g_wall[a];
    const std::vector<double>& tb = g_wall[b];
    std::vector<double> rounds;
    for (std::size_t i = 0; i < ta.size() && i < tb.size(); ++i) rounds.push_back(ta[i] / tb[i]);
    std::printf("  %s / %s = %.2f (at most %s; ratio of the medians %.2f, processor time %.2f)\n", a, b,
                median(rounds), bound, median(ta) / median(tb), g_cpu[a] / g_cpu[b]);
  };
  ratio("others 2000", "others 0", "1.2");
  ratio("others 32000", "others 0", "1.2");
  ratio("wildcard", "named", "1.5");
  ratio("unwatched 100000", "watched 100000", "2");
}

}  // namespace

BENCHMARK(BM_SplitAmongOthers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_OneSmallFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_LargeDirectoryWithoutWatches)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const fs::path start = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "tessaron-run-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  g_root = tmpl;
  write_file(g_root / "REC.V2", station_of(kChannels, kDataLines));
  benchmark::AddCustomContext("record_file_MB", std::to_string(static_cast<double>(fs::file_size(g_root / "REC.V2")) / 1e6));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  fs::current_path(start);
  fs::remove_all(g_root);
  return 0;
}
