// ctest labels: split hardening process
// Runs of the program in a directory of some 30,000 names while another process keeps making,
// removing and renaming files there, many of them under names that differ from one another only
// in letter case. Each run must make exactly the channel files, report and screen that a run of
// the same record files makes on the plain path in a directory nobody touches, and no run may
// touch a file of the other process or any other name it did not make.
//
// The names the other process uses never fold to a name the runs look for or make, so that no
// run stops by design; what it changes are the listings the runs keep of the directory (read at
// a run's first lookup, kept true by the kernel's reports of each change) while the runs look up
// their record files under another letter case, find them by a wildcard pattern and test each
// channel file's name before they create it. On ext4 a directory this large is indexed by name
// hash and a run with more than one thread reads it in hash ranges on several threads at once;
// elsewhere (or on one thread) it is read from start to end. The test runs the same either way
// and records which way the runs read it (the property "read_in_hash_ranges").
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "hardening/child.h"
#include "hardening/record_files.h"
#include "platform/system/worker_pool.h"
#include "support/scratch_dir.h"
#include "support/split_path.h"

#ifdef TESSARON_BIN

using namespace tessaron::hardening;
using tessaron::testing::Block;
using tessaron::testing::Lines;
using tessaron::testing::record_file;
using tessaron::testing::ScratchDir;

namespace {

constexpr std::uint32_t kSeed = 20240611;
constexpr int kFillers = 30000;                            // names made once, which nobody changes
constexpr int kNoiseNames = 400;                           // names of the other process, each in three letter cases
constexpr int kMaxRounds = 12;                             // runs of the program in the busy directory, at most
constexpr auto kStartRoundsFor = std::chrono::seconds(3);  // and no round starts after this
constexpr int kLeastRounds = 3;
constexpr long long kMaxChanges = 2'000'000;  // the other process stops by itself after this many
constexpr int kChurnAtMostS = 120;            // or after this many seconds
constexpr time_t kRecordTime = 1046984828;    // the last write of every record file: 2003-03-06

// The i-th name of the other process in letter case v (0 to 2): "nz0042.v2" and channel files
// of channels no record file here holds ("chan512.v1").
std::string noise_name(int i, int v) {
  char buf[16];
  if (i % 2 == 0) {
    std::snprintf(buf, sizeof buf, "%s%04d.%s", v == 0 ? "nz" : v == 1 ? "NZ" : "Nz", i, v == 1 ? "V2" : "v2");
  } else {
    std::snprintf(buf, sizeof buf, "%s%03d.%s%d",
                  v == 0   ? "chan"
                  : v == 1 ? "CHAN"
                           : "Chan",
                  500 + i % 500, v == 0 ? "v" : "V", 1 + i % 3);
  }
  return buf;
}

// What every variant of the i-th name holds whenever the other process has written it.
std::string noise_content(int i) { return station({500 + i % 500}); }

// The other process: a fork of the test process that makes, removes and renames the noise names
// in dir as fast as it can, with plain system calls only, until the test closes its end of the
// pipe (or a bound of changes or time is reached). The test goes on once it has made its first
// changes; at the end it gives back the count of changes it made.
class Churner {
 public:
  Churner(const fs::path& dir, std::uint64_t seed) {
    for (int i = 0; i < kNoiseNames; ++i) {
      for (int v = 0; v < 3; ++v) names_.push_back(noise_name(i, v));
      contents_.push_back(noise_content(i));
    }
    int stop[2], told[2];
    if (::pipe2(stop, O_CLOEXEC) != 0 || ::pipe2(told, O_CLOEXEC) != 0) return;
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(stop[1]);
      ::close(told[0]);
      churn(dfd, stop[0], told[1], seed);
    }
    ::close(dfd);
    ::close(stop[0]);
    ::close(told[1]);
    stop_ = stop[1];
    told_ = told[0];
    char started = 0;
    started_ = pid_ > 0 && ::read(told_, &started, 1) == 1;
  }
  ~Churner() { end(); }
  Churner(const Churner&) = delete;
  Churner& operator=(const Churner&) = delete;

  bool started() const { return started_; }
  // Stops the other process and waits for it: the changes it made, or -1 when one of its calls
  // failed other than by a name that was (or was not) there.
  long long end() {
    if (pid_ <= 0) return -1;
    ::close(stop_);
    long long changes = -1;
    if (::read(told_, &changes, sizeof changes) != sizeof changes) changes = -1;
    ::close(told_);
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? changes : -1;
  }
  const std::vector<std::string>& contents() const { return contents_; }

 private:
  [[noreturn]] void churn(int dfd, int stop, int told, std::uint64_t seed) {
    std::uint64_t x = seed | 1;
    const auto next = [&x] {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      return x;
    };
    timespec t0{}, t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t0);
    long long changes = 0;
    bool failed = false, said = false;
    for (long long op = 0; op < kMaxChanges && !failed; ++op) {
      if (op % 32 == 0) {
        pollfd p{stop, POLLIN, 0};
        if (::poll(&p, 1, 0) != 0) break;  // the test closed its end
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        if (t.tv_sec - t0.tv_sec > kChurnAtMostS) break;
      }
      const std::uint64_t r = next();
      const auto i = static_cast<std::size_t>((r >> 8) % kNoiseNames);
      const char* name = names_[i * 3 + (r >> 24) % 3].c_str();
      const char* other = names_[i * 3 + (r >> 32) % 3].c_str();
      bool done = false;
      switch (r % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
          const int fd = ::openat(dfd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
          if (fd >= 0) {
            const std::string& c = contents_[i];
            done = ::write(fd, c.data(), c.size()) == static_cast<ssize_t>(c.size());
            failed = !done;
            ::close(fd);
          } else {
            failed = errno != EEXIST;
          }
          break;
        }
        case 4:
        case 5:
        case 6:
          done = ::unlinkat(dfd, name, 0) == 0;
          failed = !done && errno != ENOENT;
          break;
        default:  // to another letter case, over that name if it is there
          done = ::renameat(dfd, name, dfd, other) == 0;
          failed = !done && errno != ENOENT;
          break;
      }
      if (done) ++changes;
      if (!said && changes >= 64) said = ::write(told, "g", 1) == 1;
    }
    if (!said) {
      [[maybe_unused]] const ssize_t g = ::write(told, "g", 1);
    }
    [[maybe_unused]] const ssize_t n = ::write(told, &changes, sizeof changes);
    ::_exit(failed ? 1 : 0);
  }

  std::vector<std::string> names_;  // [i * 3 + v]
  std::vector<std::string> contents_;
  pid_t pid_ = -1;
  int stop_ = -1, told_ = -1;
  bool started_ = false;
};

// Makes n empty files of names no one else uses, in mixed letter case.
void make_fillers(const fs::path& dir, int n) {
  for (int k = 0; k < n; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, k % 4 == 0 ? "FILLER%05d.DAT" : "filler%05d.dat", k);
    const int fd = ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name << ": " << std::strerror(errno);
    ::close(fd);
  }
}

// Whether a run with the test's settings reads dir in ranges of its name hash on several threads:
// an indexed ext4 directory of more than a few thousand names, and more than one thread.
bool read_in_hash_ranges(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct statfs sfs {};
  struct stat st {};
  int flags = 0;
  const bool indexed = ::fstatfs(fd, &sfs) == 0 && sfs.f_type == 0xEF53 && ::fstat(fd, &st) == 0 &&
                       st.st_size >= 64 * 1024 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                       (flags & FS_INDEX_FL) != 0;
  ::close(fd);
  return indexed && tessaron::pool_workers(tessaron::testing::split_settings()) >= 2;
}

// A data line of a record file: most are taken into a channel file as they stand; unless plain,
// some have trailing blanks or run past 80 characters, so that the channel file takes them
// changed. A block of plain lines goes into its channel file in long writes straight from the
// windows it was read into.
std::string data_line(std::mt19937& rng, bool plain) {
  std::uniform_int_distribution<int> pick(0, 99), value(-99999, 99999);
  const int kind = plain ? 0 : pick(rng);
  std::string l;
  const int fields = kind < 90 ? 1 + pick(rng) % 6 : 8 + pick(rng) % 8;  // long lines past 80
  for (int f = 0; f < fields; ++f) l += "  " + std::to_string(value(rng)) + "." + std::to_string(pick(rng));
  if (kind >= 80 && kind < 90) l += std::string(1 + pick(rng) % 5, ' ');
  if (kind == 99) l.clear();
  return l;
}

struct RecordFile {
  std::string name, bytes;
};

// The record files of a round: one to three, each of one to four blocks of channels no other
// block of the round holds, some with CRLF line ends, some ending in lines that make no block.
std::vector<RecordFile> round_files(std::mt19937& rng, int round, std::vector<int>& chans) {
  std::uniform_int_distribution<int> pick(0, 99);
  static constexpr int kDataLines[] = {0, 3, 40, 900, 5000};
  std::vector<RecordFile> files;
  const int n = 1 + pick(rng) % 3;
  for (int f = 0; f < n; ++f) {
    std::vector<Block> blocks;
    const int nb = 1 + pick(rng) % 4;
    for (int b = 0; b < nb; ++b) {
      Block bl = tessaron::testing::chan_block(chans.back(), 0, 1 + pick(rng) % 3);
      chans.pop_back();
      const bool plain = pick(rng) < 50;
      for (int k = kDataLines[pick(rng) % std::size(kDataLines)]; k > 0; --k) bl.data.push_back(data_line(rng, plain));
      blocks.push_back(bl);
    }
    std::string bytes = record_file(blocks, pick(rng) < 30 ? "\r\n" : "\n");
    if (pick(rng) < 10) bytes += "CORRECTED ACCELEROGRAM\nthe start of a block\n";
    char name[16];
    std::snprintf(name, sizeof name, "r%02d_%c.v2", round, 'a' + f);
    files.push_back({name, bytes});
  }
  return files;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The command words of a round: every record file by its name in capitals (so that each is found
// under another letter case), a wildcard pattern, or one file and a few of its channels.
std::vector<std::string> round_words(std::mt19937& rng, int round, const std::vector<RecordFile>& files) {
  std::vector<std::string> words;
  char pattern[16];
  switch (rng() % 3) {
    case 0:
      for (const RecordFile& f : files) words.push_back(upper(f.name));
      break;
    case 1:
      std::snprintf(pattern, sizeof pattern, rng() % 2 ? "r%02d_*.v2" : "R%02d_?.V2", round);
      words.push_back(pattern);
      break;
    default: {
      words.push_back(upper(files[0].name));
      static const std::regex chan_line(R"(Chan (\d{3}))");
      std::vector<std::string> held;
      for (std::sregex_iterator m(files[0].bytes.begin(), files[0].bytes.end(), chan_line), end; m != end; ++m)
        held.push_back("chan" + (*m)[1].str());
      for (const std::string& c : held)
        if (rng() % 2) words.push_back(c);
      if (rng() % 4 == 0) words.push_back("chan499");  // a channel that no file holds
      break;
    }
  }
  return words;
}

// What a run left: its channel files (with their last-write times), whether the marker stayed,
// its report and its screen, both without the line that shows when the run was made.
struct Made {
  std::map<std::string, std::string> chans;
  std::map<std::string, time_t> dated;
  bool marker = false;
  Lines report, screen;
};

Lines without_stamp(const Lines& lines) {
  Lines out;
  for (const std::string& l : lines)
    if (l.find("Run: ") == std::string::npos) out.push_back(l);
  return out;
}

Made made_in(const fs::path& dir, const ChildResult& r) {
  static const std::regex ours(R"(chan([0-4]\d\d)\.v\d)");
  Made m;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (!std::regex_match(n, ours)) continue;
    m.chans[n] = slurp(e.path());
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    m.dated[n] = st.st_mtime;
  }
  m.marker = fs::exists(dir / "SplitWas.bad");
  m.report = without_stamp(lines_of(slurp(dir / "Tessaron.log")));
  m.screen = without_stamp(r.lines());
  return m;
}

void put_record(const fs::path& dir, const RecordFile& f) {
  write(dir / f.name, f.bytes);
  const timespec times[2] = {{kRecordTime, 0}, {kRecordTime, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / f.name).c_str(), times, 0), 0);
}

// Removes from the busy directory everything but the fillers and the other process's names.
void clear_round(const fs::path& dir) {
  static const std::regex kept(R"((filler\d{5}\.dat)|(nz\d{4}\.v2)|(chan[5-9]\d\d\.v\d))", std::regex::icase);
  std::vector<fs::path> gone;
  for (const auto& e : fs::directory_iterator(dir))
    if (!std::regex_match(e.path().filename().string(), kept)) gone.push_back(e.path());
  for (const fs::path& p : gone) fs::remove(p);
}

}  // namespace

TEST(BusyDirectory, RunsBesideAnotherProcessChangingTheDirectoryMakeWhatQuietRunsMake) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  ScratchDir scratch;
  const fs::path busy = scratch.path() / "busy";
  fs::create_directory(busy);
  ASSERT_NO_FATAL_FAILURE(make_fillers(busy, kFillers));
  ::testing::Test::RecordProperty("read_in_hash_ranges", read_in_hash_ranges(busy) ? "yes" : "no");

  std::mt19937 rng(kSeed);
  std::vector<int> chans(499);
  std::iota(chans.begin(), chans.end(), 1);
  std::shuffle(chans.begin(), chans.end(), rng);

  Churner churner(busy, kSeed);
  ASSERT_TRUE(churner.started());
  const auto start = std::chrono::steady_clock::now();
  std::size_t made = 0;  // channel files the quiet runs made
  for (int round = 0; round < kMaxRounds; ++round) {
    if (round >= kLeastRounds && std::chrono::steady_clock::now() - start > kStartRoundsFor) break;
    const std::vector<RecordFile> files = round_files(rng, round, chans);
    const std::vector<std::string> words = round_words(rng, round, files);
    std::string said = "round " + std::to_string(round) + ":";
    for (const std::string& w : words) said += " " + w;
    SCOPED_TRACE(said);

    const fs::path quiet = scratch.path() / ("quiet" + std::to_string(round));
    fs::create_directory(quiet);
    for (const RecordFile& f : files) {
      ASSERT_NO_FATAL_FAILURE(put_record(busy, f));
      ASSERT_NO_FATAL_FAILURE(put_record(quiet, f));
    }
    ChildPlan b = tessaron_in(busy, words), q = tessaron_in(quiet, words);
    q.env = {{"TESSARON_THREADS", "1"}};
    b.time_limit_s = q.time_limit_s = 60;
    const std::vector<ChildResult> r = run_children({b, q});
    ASSERT_FALSE(r[0].killed || r[1].killed);
    ASSERT_EQ(r[0].status, 0) << r[0].out;
    ASSERT_EQ(r[1].status, 0) << r[1].out;

    const Made got = made_in(busy, r[0]), want = made_in(quiet, r[1]);
    made += want.chans.size();
    EXPECT_EQ(got.screen, want.screen);
    EXPECT_EQ(got.report, want.report);
    EXPECT_EQ(got.marker, want.marker);
    EXPECT_EQ(got.dated, want.dated);
    for (const auto& [name, bytes] : want.chans) {
      const auto it = got.chans.find(name);
      ASSERT_NE(it, got.chans.end()) << name;
      EXPECT_TRUE(it->second == bytes) << name << ": " << it->second.size() << " bytes, not " << bytes.size();
    }
    for (const RecordFile& f : files) EXPECT_TRUE(slurp(busy / f.name) == f.bytes) << f.name;
    if (::testing::Test::HasFailure()) break;
    clear_round(busy);
  }

  EXPECT_GT(made, 0u);
  EXPECT_GT(churner.end(), 0) << "the other process failed or made no change";
  if (::testing::Test::HasFailure()) return;  // the round that failed left its files
  // Every name the runs did not make is there as it was: each filler, and each name of the
  // other process with what that process wrote.
  int fillers = 0;
  std::map<std::string, int> index;
  for (int i = 0; i < kNoiseNames; ++i)
    for (int v = 0; v < 3; ++v) index[noise_name(i, v)] = i;
  for (const auto& e : fs::directory_iterator(busy)) {
    const std::string n = e.path().filename().string();
    if (const auto it = index.find(n); it != index.end()) {
      EXPECT_TRUE(slurp(e.path()) == churner.contents()[static_cast<std::size_t>(it->second)]) << n;
    } else {
      ++fillers;
      EXPECT_TRUE(n.rfind("filler", 0) == 0 || n.rfind("FILLER", 0) == 0) << n;
    }
  }
  EXPECT_EQ(fillers, kFillers);
}

#endif  // TESSARON_BIN
