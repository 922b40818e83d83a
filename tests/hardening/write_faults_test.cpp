// ctest labels: split hardening process
// Writes that fail: a channel file that cannot be created, a directory that refuses new files, a
// file-size limit reached by a channel file or by the report, a report that is a directory, a
// listing cut short by a full disk. Each run ends with the words of the failure and a stop, the
// marker file stays, and nothing the user had is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "hardening/child.h"
#include "hardening/in_process.h"
#include "hardening/record_files.h"
#include "platform/system/real_disk.h"
#include "support/fault_disk.h"
#include "support/scratch_dir.h"

using namespace tessaron::hardening;
using tessaron::testing::ScratchDir;
using tessaron::testing::tail_of;

namespace {

std::string last_part(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The real disk with chosen faults: names that cannot be opened for writing, and names whose
// files fill the disk after a number of bytes.
class FaultDisk : public tessaron::RealDisk {
 public:
  std::set<std::string> refused;
  std::string filling_prefix;
  std::size_t room = 0;
  std::unique_ptr<tessaron::WriteStream> open_write(const std::string& path, bool append,
                                                    tessaron::Outcome& err) override {
    return faulty(path, err, [&] { return RealDisk::open_write(path, append, err); });
  }
  std::unique_ptr<tessaron::WriteStream> create_new(const std::string& path, tessaron::Outcome& err) override {
    return faulty(path, err, [&] { return RealDisk::create_new(path, err); });
  }

 private:
  template <class Open>
  std::unique_ptr<tessaron::WriteStream> faulty(const std::string& path, tessaron::Outcome& err, Open open) {
    const std::string name = last_part(path);
    if (refused.count(name)) {
      err = tessaron::Outcome::NoPermission;
      return nullptr;
    }
    auto w = open();
    if (w && !filling_prefix.empty() && name.rfind(filling_prefix, 0) == 0)
      return std::make_unique<tessaron::testing::FaultWriter>(std::move(w), room, tessaron::Outcome::NoRoom);
    return w;
  }
};

// Room for so many bytes of channel files on the real disk, shared by all of them and taken as
// they are written, from whichever thread; the disk says how much is left, as a nearly full one
// does.
class QuotaWriter : public tessaron::WriteStream {
 public:
  QuotaWriter(std::unique_ptr<tessaron::WriteStream> inner, std::atomic<std::size_t>& left)
      : inner_(std::move(inner)), left_(left) {}
  tessaron::Outcome write(const char* buf, std::size_t n) override {
    const std::size_t k = take(n);
    if (err_.ok() && k > 0) err_ = inner_->write(buf, k);
    return !err_.ok() ? err_ : k < n ? err_ = tessaron::Outcome::NoRoom : tessaron::Outcome::Ok;
  }
  tessaron::Outcome close() override {
    const tessaron::Outcome c = inner_->close();
    return !err_.ok() ? err_ : c;
  }

 private:
  std::size_t take(std::size_t n) {
    if (!err_.ok()) return 0;
    std::size_t have = left_.load();
    while (!left_.compare_exchange_weak(have, have - std::min(n, have))) {
    }
    return std::min(n, have);
  }
  std::unique_ptr<tessaron::WriteStream> inner_;
  std::atomic<std::size_t>& left_;
  tessaron::Outcome err_;
};

class QuotaDisk : public tessaron::RealDisk {
 public:
  explicit QuotaDisk(std::size_t room) : left_(room) {}
  std::unique_ptr<tessaron::WriteStream> open_write(const std::string& path, bool append,
                                                    tessaron::Outcome& err) override {
    auto w = RealDisk::open_write(path, append, err);
    if (w && last_part(path).rfind("chan", 0) == 0) return std::make_unique<QuotaWriter>(std::move(w), left_);
    return w;
  }
  std::unique_ptr<tessaron::WriteStream> create_new(const std::string& path, tessaron::Outcome& err) override {
    auto w = RealDisk::create_new(path, err);
    if (w && last_part(path).rfind("chan", 0) == 0) return std::make_unique<QuotaWriter>(std::move(w), left_);
    return w;
  }
  std::uint64_t room(const std::string&) override { return left_.load(); }

 private:
  std::atomic<std::size_t> left_;
};

// A station file whose second channel is much larger than the other two.
std::string uneven_station() { return joined(block_lines(1)) + joined(block_lines(2, 200)) + joined(block_lines(3)); }

}  // namespace

TEST(WriteFaults, ChannelFileThatCannotBeCreated) {
  ScratchDir dir;
  const std::string record = station({1, 2, 3});
  write("st.v2", record);
  FaultDisk disk;
  disk.refused = {"chan002.v2"};
  const std::vector<std::string> screen = run_in_process({"st.v2"}, disk);
  const std::vector<std::string> words = {"*Opnfil: Error opening for write: chan002.v2",
                                          "  with run-time error:    13"};
  EXPECT_EQ(tail_of(screen, 3), (std::vector<std::string>{words[0], words[1], "Terminating in Opnfil on OpenErr"}));
  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  EXPECT_EQ(tail_of(log, 2), words);
  // What was written before the failure stays complete; nothing after it is written.
  EXPECT_EQ(channel_files_in(dir.path()), (std::set<std::string>{"chan001.v2"}));
  EXPECT_EQ(slurp("chan001.v2"), channel_file_of(block_lines(1)));
  EXPECT_EQ(slurp("st.v2"), record);
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

TEST(WriteFaults, ListingCutShortByAFullDisk) {
  ScratchDir dir;
  write("a.v2", station({1}));
  write("b.v2", station({2}));
  // The list file takes the first name and its line end, then the disk is full.
  FaultDisk disk;
  disk.filling_prefix = "dir_fil$";
  disk.room = 5;
  const std::vector<std::string> screen = run_in_process({"*.v2"}, disk);
  EXPECT_TRUE(has_line(screen, "Insufficient disk space"));
  // An incomplete listing is never split as if it were the whole one: the list file is left
  // empty.
  EXPECT_EQ(tail_of(screen, 3), (std::vector<std::string>{"No files to join, stop", "*Terminating*", " "}));
  EXPECT_TRUE(channel_files_in(dir.path()).empty());
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
}

TEST(WriteFaults, DiskThatFillsWhileChannelFilesAreWritten) {
  // Channel files of some size, so that their lines go out in long runs; the disk fills up in
  // one of them. Whether the files are written on several threads or one, the
  // disk is full at the same byte of the same file as when they are written one after the
  // other: the files before it are whole, it holds what fitted, and no later file is left.
  std::vector<tessaron::testing::Lines> blocks;
  std::string record;
  std::vector<std::string> files;
  for (int c = 1; c <= 6; ++c) {
    blocks.push_back(block_lines(c, 1500 + 700 * c));
    record += joined(blocks.back());
    files.push_back(channel_file_of(blocks.back()));
  }
  const std::size_t before3 = files[0].size() + files[1].size();
  struct Case {
    const char* what;
    std::size_t room;
    int full;  // the channel file the disk fills up in
  } cases[] = {
      {"in the header of the first file", 100, 1},
      {"in the middle of the third file", before3 + files[2].size() / 2, 3},
      {"one byte before the end of the sixth file",
       before3 + files[2].size() + files[3].size() + files[4].size() + files[5].size() - 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write("st.v2", record);
    QuotaDisk disk(c.room);
    const std::vector<std::string> screen = run_in_process({"st.v2"}, disk);
    const std::string chan = "chan00" + std::to_string(c.full) + ".v2";
    EXPECT_EQ(tail_of(screen, 3),
              (std::vector<std::string>{"*Err writing channel file " + chan + ", I/O status 28; stop", "*Terminating*",
                                        " "}));
    std::set<std::string> made;
    std::size_t used = 0;
    for (int k = 1; k <= c.full; ++k) {
      const std::string name = "chan00" + std::to_string(k) + ".v2";
      made.insert(name);
      const std::string& whole = files[static_cast<std::size_t>(k - 1)];
      if (k < c.full) {
        EXPECT_EQ(slurp(name), whole) << name;
        used += whole.size();
      } else {
        EXPECT_EQ(slurp(name), whole.substr(0, c.room - used)) << name;
      }
    }
    EXPECT_EQ(channel_files_in(dir.path()), made);
    EXPECT_TRUE(fs::exists("SplitWas.bad"));
    EXPECT_EQ(slurp("st.v2"), record);
  }
}

// A directory that has the marker's name cannot be a marker: a normal end could not delete it,
// so the run does nothing, as where no marker can be made.
TEST(WriteFaults, MarkerNameTakenByADirectory) {
  ScratchDir dir;
  const std::string record = station({1, 2});
  write("st.v2", record);
  fs::create_directory("SplitWas.bad");
  const std::vector<std::string> screen = run_in_process({"st.v2"});
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen.back(), "*Cannot create marker file SplitWas.bad; stop");
  EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"SplitWas.bad", "st.v2"}));
  EXPECT_TRUE(fs::is_directory("SplitWas.bad"));
  EXPECT_EQ(slurp("st.v2"), record);
}

#ifdef TESSARON_BIN

TEST(WriteFaults, DirectoryThatRefusesNewFiles) {
  // Root may create files anywhere, so as root the program runs with a plain user's rights.
  const bool root = ::geteuid() == 0;
  struct Case {
    bool stale_marker;  // a marker file left by an earlier run that did not end normally
    std::vector<std::string> tail;
  } cases[] = {
      // Without a marker a failure would look like a normal end, so the run does nothing.
      {false, {"*Cannot create marker file SplitWas.bad; stop"}},
      {true,
       {"*Opnfil: Error opening for write: chan001.v2", "  with run-time error:    13",
        "Terminating in Opnfil on OpenErr"}},
  };
  const std::string record = station({1, 2});
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "st.v2", record);
    write(d / "Tessaron.log", "an older report\n");
    if (cases[k].stale_marker) write(d / "SplitWas.bad", "Marker file.\n");
    for (const auto& e : fs::directory_iterator(d)) fs::permissions(e.path(), fs::perms(0666));
    plans.push_back(tessaron_in(d, {"st.v2"}));
  }
  const std::vector<ChildResult> results = run_in_read_only_dirs(plans, root);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(results[k].out);
    if (results[k].status == 125) GTEST_SKIP() << "a plain user's rights cannot be taken here";
    EXPECT_EQ(results[k].status, 0);
    EXPECT_EQ(tail_of(results[k].lines(), c.tail.size()), c.tail);
    std::set<std::string> files = {"st.v2", "Tessaron.log"};
    if (c.stale_marker) files.insert("SplitWas.bad");
    EXPECT_EQ(files_in(d), files);
    EXPECT_EQ(slurp(d / "st.v2"), record);
    if (c.stale_marker) {
      // The report could be rewritten, and it holds the opener's words.
      const std::vector<std::string> log = lines_of(slurp(d / "Tessaron.log"));
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log[0], "tessaron st.v2");
      EXPECT_EQ(tail_of(log, 2), (std::vector<std::string>{c.tail[0], c.tail[1]}));
    } else {
      EXPECT_EQ(slurp(d / "Tessaron.log"), "an older report\n");
    }
  }
}

TEST(WriteFaults, FileSizeLimit) {
  struct Case {
    std::string what;
    std::vector<std::string> words;
    long long limit;
    std::vector<std::string> tail;
    std::set<std::string> channels;
    bool report_fails;
  } cases[] = {
      {"reached by a channel file",
       {"st.v2"},
       2000,
       {"*Err writing channel file chan002.v2, I/O status 27; stop", "*Terminating*", " "},
       {"chan001.v2", "chan002.v2"},
       false},
      // A run that writes no channel file; its report is longer than the limit.
      {"reached by the report",
       {"st.v2", "chan005"},
       200,
       {"*Err writing report file Tessaron.log, I/O status 27; stop"},
       {},
       true},
      // Not even the marker's line fits; the marker is kept all the same.
      {"below the marker's line",
       {"st.v2"},
       5,
       {"*Err writing channel file chan001.v2, I/O status 27; stop", "*Terminating*", " "},
       {"chan001.v2"},
       true},
  };
  const std::string record = uneven_station();
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "st.v2", record);
    ChildPlan s = tessaron_in(d, cases[k].words);
    s.fsize = cases[k].limit;
    plans.push_back(s);
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(c.what + ":\n" + results[k].out);
    const std::vector<std::string> screen = results[k].lines();
    EXPECT_EQ(results[k].status, 0);
    EXPECT_EQ(tail_of(screen, c.tail.size()), c.tail);
    EXPECT_TRUE(fs::exists(d / "SplitWas.bad"));
    EXPECT_EQ(channel_files_in(d), c.channels);
    EXPECT_EQ(slurp(d / "st.v2"), record);
    EXPECT_LE(fs::file_size(d / "Tessaron.log"), static_cast<std::uintmax_t>(c.limit));
    // When the report cannot take its messages, the router says so once.
    const std::string failed_report = "*Mesag: Err writing output file, iostat=         27";
    EXPECT_EQ(std::count(screen.begin(), screen.end(), failed_report), c.report_fails ? 1 : 0);
    if (!c.report_fails) {
      EXPECT_TRUE(has_line(lines_of(slurp(d / "Tessaron.log")), c.tail[0]));
    }
  }
  EXPECT_EQ(slurp(dir.path() / "0" / "chan001.v2"), channel_file_of(block_lines(1)));
}

TEST(WriteFaults, ReportThatIsNoFile) {
  struct Case {
    std::string what;
    std::string status_line;  // the opener's, after its words
    std::string stop;
  } cases[] = {
      {"a directory", "  with run-time error:    21", "*Cannot open report file Tessaron.log: it is a directory; stop"},
      {"a pipe", "  with run-time error:    19",
       "*Cannot open report file Tessaron.log: it is a pipe or a device; stop"},
      {"a link", "  with run-time error:    40", "*Cannot open report file Tessaron.log: it is a link; stop"},
  };
  const std::string record = station({1, 2});
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "st.v2", record);
    if (k == 0) {
      fs::create_directory(d / "Tessaron.log");
    } else if (k == 1) {
      ASSERT_EQ(::mkfifo((d / "Tessaron.log").c_str(), 0666), 0);
    } else {
      fs::create_symlink(d / "elsewhere.log", d / "Tessaron.log");
    }
    plans.push_back(tessaron_in(d, {"st.v2"}));
    plans.back().time_limit_s = 20;
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(cases[k].what + ":\n" + results[k].out);
    const std::vector<std::string> screen = results[k].lines();
    EXPECT_FALSE(results[k].killed);
    EXPECT_EQ(results[k].status, 0);
    EXPECT_TRUE(has_line(screen, "*open_file: Err opening to write: Tessaron.log"));
    EXPECT_TRUE(has_line(screen, cases[k].status_line));
    // The run says why in words and stops before anything is split, keeping the marker.
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), cases[k].stop);
    EXPECT_FALSE(has_line_starting(screen, "Read file"));
    EXPECT_TRUE(fs::exists(d / "SplitWas.bad"));
    EXPECT_FALSE(fs::exists(d / "chan001.v2"));
    EXPECT_FALSE(fs::exists(d / "elsewhere.log"));
    EXPECT_EQ(slurp(d / "st.v2"), record);
  }
}

TEST(WriteFaults, ScreenThatIsGone) {
  // Output piped into a program that has already ended: the screen lines (many, with the trace)
  // go nowhere, and the run still does all its work and ends normally.
  ScratchDir dir;
  std::string record;
  std::set<std::string> channels;
  for (int c = 1; c <= 40; ++c) {
    record += joined(block_lines(c));
    channels.insert("chan0" + std::to_string(c / 10) + std::to_string(c % 10) + ".v2");
  }
  write("st.v2", record);
  ChildPlan s = tessaron_in(dir.path(), {"st.v2", "ktest=1"});
  s.screen_gone = true;
  const ChildResult r = run_child(s);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(channel_files_in(dir.path()), channels);
  const std::vector<std::string> log = lines_of(slurp("Tessaron.log"));
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("       st.v2 ", 0) == 0 && l.find(" 40 single-channel files") != std::string::npos;
  }));
  EXPECT_EQ(tail_of(log, 2), (std::vector<std::string>{"   ", ""}));
  EXPECT_FALSE(fs::exists("SplitWas.bad"));
}

#endif  // TESSARON_BIN
