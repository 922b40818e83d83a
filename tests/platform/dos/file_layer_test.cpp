#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos/file_layer.h"
#include "platform/text/text.h"
#include "support/counting_looks.h"
#include "support/fake_clock.h"
#include "support/fake_console.h"
#include "support/fake_run.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::DiskRun;
using tessaron::testing::FakeRun;
using tessaron::testing::ScratchDir;

namespace {

// Every line of a file read into texts of len characters, until the end of the file.
std::vector<std::string> read_all(FileLayer& files, int unit, std::size_t len) {
  std::vector<std::string> out;
  std::string t(len, '?');
  IoStatus st;
  while ((st = files.read_line(unit, t)) == IoStatus::Ok) out.push_back(t);
  EXPECT_TRUE(io_at_end(st)) << "ends at the end of the file";
  EXPECT_TRUE(io_at_end(files.read_line(unit, t))) << "and stays there";
  return out;
}

// The same lines read as views, padded to len for comparison; a view never holds more.
std::vector<std::string> view_all(FileLayer& files, int unit, std::size_t len) {
  std::vector<std::string> out;
  std::string_view v;
  IoStatus st;
  while ((st = files.read_view(unit, len, v)) == IoStatus::Ok) {
    EXPECT_LE(v.size(), len);
    out.push_back(fixed(v, len));
  }
  EXPECT_TRUE(io_at_end(st)) << "ends at the end of the file";
  return out;
}

}  // namespace

TEST(FileLayerRead, LineEndsPaddingAndCutting) {
  const std::size_t buf = FileLayer::kBufferSize;
  const std::string wide(buf - 1, 'w');  // its CR ends one read buffer, its LF starts the next
  struct Case {
    std::string content;
    std::size_t len;
    std::vector<std::string> want;
  } cases[] = {
      {"a\r\nb\n", 3, {"a  ", "b  "}},
      {"a\nlast", 4, {"a   ", "last"}},
      {"", 4, {}},
      {"\n", 2, {"  "}},
      {"x\r\n\r\ny", 1, {"x", " ", "y"}},
      {"abcdefgh\r\n", 6, {"abcdef"}},
      {"abcdef\r\n", 6, {"abcdef"}},
      {"abcde\r\n", 6, {"abcde "}},
      {wide + "\r\nend\n", buf + 4, {wide + "     ", "end" + std::string(buf + 1, ' ')}},
      {"a\n" + wide + "x\nend", 10, {"a" + std::string(9, ' '), std::string(10, 'w'), "end       "}},
  };
  for (const auto& c : cases) {
    FakeRun f;
    f.disk.put("in.txt", c.content);
    ASSERT_EQ(f->files.open(20, "in.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
    EXPECT_EQ(read_all(f->files, 20, c.len), c.want) << '"' << c.content.substr(0, 20) << '"';
    ASSERT_EQ(f->files.open(21, "in.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
    EXPECT_EQ(view_all(f->files, 21, c.len), c.want) << '"' << c.content.substr(0, 20) << '"';
  }
}

TEST(FileLayerRead, LastLineEndTellsCrlfFromLf) {
  FakeRun f;
  f.disk.put("mixed.txt", "dos\r\nunix\n");
  ASSERT_EQ(f->files.open(20, "mixed.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  std::string t(8, ' ');
  ASSERT_EQ(f->files.read_line(20, t), IoStatus::Ok);
  EXPECT_TRUE(f->files.last_crlf(20));
  ASSERT_EQ(f->files.read_line(20, t), IoStatus::Ok);
  EXPECT_FALSE(f->files.last_crlf(20));
}

TEST(FileLayerOpen, StatusesOfFailedOpens) {
  FakeRun f;
  f.disk.put("here.txt", "x\n");
  f.disk.mkdir("folder");
  FileLayer& files = f->files;
  EXPECT_EQ(files.open(20, "gone.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Missing);
  EXPECT_FALSE(files.is_open(20));
  EXPECT_TRUE(io_failed(files.open(20, "here.txt", OpenStatus::New, Position::Start, Access::Write)));
  EXPECT_EQ(f.disk.content("here.txt"), "x\n");
  EXPECT_TRUE(io_failed(files.open(20, "folder", OpenStatus::Old, Position::Start, Access::Read)));
  EXPECT_TRUE(io_failed(files.open(20, "nodir/new.txt", OpenStatus::Unknown, Position::Start, Access::Write)));
  EXPECT_EQ(files.close(20), IoStatus::Ok) << "closing a free unit is harmless";
  std::string t(4, ' ');
  EXPECT_TRUE(io_failed(files.read_line(21, t))) << "reading a unit with nothing open";
}

// Set for the openers' tests: a failed open keeps its unit, under the name, until it is closed.
// A test that a file to be written is missing, then its open: the open takes the test's answer
// where nothing of the run's came between, and looks the name up again otherwise.
TEST(FileLayerOpen, AnOpenRightAfterItsTestLooksTheNameUpOnce) {
  struct Case {
    const char* what;
    void (*between)(FileLayer&);
    int looks;  // at the name, the test's and the open's
  } cases[] = {
      {"nothing between", nullptr, 1},
      {"a call of the run's between", [](FileLayer& f) { (void)f.names().disk().stat("other.txt"); }, 2},
      {"a test of another name between", [](FileLayer& f) { (void)f.exists_to_write("other.txt"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tessaron::testing::RunOn<tessaron::testing::CountingLooks<MemoryDisk>> f;
    f.disk.watchable = false;
    f.disk.put("old.txt", "x\n");
    FileLayer& files = f->files;
    f.disk.reset();
    EXPECT_FALSE(files.exists_to_write("new.txt"));
    if (c.between) c.between(files);
    ASSERT_EQ(files.open(20, "new.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
    files.write_line(20, "one");
    ASSERT_EQ(files.close(20), IoStatus::Ok);
    EXPECT_EQ(f.disk.at["new.txt"], c.looks);
    EXPECT_EQ(f.disk.content("new.txt"), "one\n");
    // The kept listing took the new file in: a name of another case finds it.
    EXPECT_EQ(files.host("NEW.TXT"), "new.txt");
  }
}

TEST(FileLayerOpen, FailedOpenCanKeepItsUnitTaken) {
  FakeRun f;
  FileLayer& files = f->files;
  files.keep_failed_opens = true;
  EXPECT_EQ(files.open(20, "gone.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Missing);
  EXPECT_TRUE(files.is_open(20));
  EXPECT_TRUE(files.is_open_name("gone.txt"));
  std::string t(4, ' ');
  EXPECT_TRUE(io_at_end(files.read_line(20, t)));
  EXPECT_NE(files.write_line(20, "x"), IoStatus::Ok);
  files.close(20);
  EXPECT_FALSE(files.is_open(20));
  EXPECT_FALSE(f.disk.has("gone.txt"));
}

TEST(FileLayerOpen, DirectoryOnTheRealDiskFailsWithAPositiveStatus) {
  ScratchDir dir;
  DiskRun d;
  std::filesystem::create_directory("folder");
  EXPECT_TRUE(io_failed(d->files.open(20, "folder", OpenStatus::Old, Position::Start, Access::Read)));
  EXPECT_TRUE(io_failed(d->files.open(20, "FOLDER", OpenStatus::Unknown, Position::Start, Access::ReadWrite)));
  EXPECT_EQ(d->files.open(20, "missing", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Missing);
}

namespace {

// A file of 1 GB of "x", a line end and a short second line, made as it is read.
class HugeLineStream : public ReadStream {
 public:
  Outcome read(char* buf, std::size_t n, std::size_t& got) override {
    static constexpr char kTail[] = "\nshort\n";
    if (left_ > 0) {
      const std::size_t k = static_cast<std::size_t>(std::min<long long>(left_, static_cast<long long>(n)));
      std::memset(buf, 'x', k);
      left_ -= static_cast<long long>(k);
      got = k;
      return Outcome::Ok;
    }
    const std::size_t k = std::min(n, sizeof kTail - 1 - tail_);
    std::memcpy(buf, kTail + tail_, k);
    tail_ += k;
    got = k;
    return Outcome::Ok;
  }

 private:
  long long left_ = 1LL << 30;
  std::size_t tail_ = 0;
};

class HugeLineDisk : public MemoryDisk {
 public:
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override {
    if (path != "huge.txt") return MemoryDisk::open_read(path, err);
    err = Outcome::Ok;
    return std::make_unique<HugeLineStream>();
  }
};

long max_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

TEST(FileLayerRead, GigabyteLineIsReadInBoundedMemory) {
  HugeLineDisk disk;
  disk.put("huge.txt", "");
  FakeConsole con;
  FakeClock clock;
  Platform p{disk, disk, con, clock, {}, {"tessaron"}, ""};
  DosNames names(disk, disk, p.settings.drives);
  FileLayer files(names);
  const long before = max_rss_kb();
  ASSERT_EQ(files.open(20, "huge.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  std::string t(80, ' ');
  ASSERT_EQ(files.read_line(20, t), IoStatus::Ok);
  EXPECT_EQ(t, std::string(80, 'x'));
  ASSERT_EQ(files.read_line(20, t), IoStatus::Ok);
  EXPECT_EQ(t, "short" + std::string(75, ' '));
  EXPECT_TRUE(io_at_end(files.read_line(20, t)));
  EXPECT_LT(max_rss_kb() - before, 100 * 1024);
}

TEST(FileLayerWrite, CrlfLineEnds) {
  FakeRun f;
  FileLayer& files = f->files;
  ASSERT_EQ(files.open(20, "out.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  files.write_line(20, "lf");
  files.set_crlf(20, true);
  files.write_line(20, "crlf");
  files.write_line(20, "");
  ASSERT_EQ(files.close(20), IoStatus::Ok);
  EXPECT_EQ(f.disk.content("out.txt"), "lf\ncrlf\r\n\r\n");
}

TEST(FileLayerWrite, AppendKeepsTheOldLines) {
  FakeRun f;
  f.disk.put("log.txt", "one\n");
  FileLayer& files = f->files;
  ASSERT_EQ(files.open(20, "log.txt", OpenStatus::Unknown, Position::Append, Access::Write), IoStatus::Ok);
  files.write_line(20, "two");
  files.close(20);
  ASSERT_EQ(files.open(20, "log.txt", OpenStatus::Old, Position::Start, Access::Write), IoStatus::Ok);
  files.write_line(20, "three");
  files.close(20);
  EXPECT_EQ(f.disk.content("log.txt"), "three\n");
}

// Units opened one after another on one room: each writes and reads only its own bytes, however
// much the unit before it left in the room (a full buffer written out, a long line read, a short
// one after a long one).
TEST(FileLayerWrite, EachUnitSeesOnlyItsOwnBytes) {
  FakeRun f;
  FileLayer& files = f->files;
  const std::string wide(FileLayer::kBufferSize + 10, 'w');
  f.disk.put("long.txt", wide + "\nsecond\n");
  f.disk.put("short.txt", "s\n");
  ASSERT_EQ(files.open(20, "big.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  files.write_line(20, wide);
  ASSERT_EQ(files.close(20), IoStatus::Ok);
  ASSERT_EQ(files.open(21, "long.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  std::string t(12, ' ');
  ASSERT_EQ(files.read_line(21, t), IoStatus::Ok);
  files.close(21);
  ASSERT_EQ(files.open(22, "short.txt", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  EXPECT_EQ(read_all(files, 22, 3), std::vector<std::string>{"s  "});
  files.close(22);
  ASSERT_EQ(files.open(23, "small.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  files.write_line(23, "one");
  ASSERT_EQ(files.close(23), IoStatus::Ok);
  EXPECT_EQ(f.disk.content("big.txt"), wide + "\n");
  EXPECT_EQ(f.disk.content("small.txt"), "one\n");
}

namespace {

// Lowers the file-size limit for the test and puts the old limit back afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_signal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*old_signal_)(int) = nullptr;
  bool ok_ = false;
};

// Writes lines until one fails or n lines are written; returns the first failure, else that
// of the close.
IoStatus write_lines(FileLayer& files, int unit, int n) {
  const std::string line(99, 'd');
  for (int i = 0; i < n; ++i)
    if (const IoStatus st = files.write_line(unit, line); st != IoStatus::Ok) {
      EXPECT_EQ(files.close(unit), st) << "the close reports the failure too";
      return st;
    }
  return files.close(unit);
}

}  // namespace

TEST(FileLayerWrite, FileTooLargeOnTheRealDiskIsAFailure) {
  ScratchDir dir;
  DiskRun d;
  IoStatus st = IoStatus::Ok;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.ok());
    ASSERT_EQ(d->files.open(20, "big.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
    st = write_lines(d->files, 20, 2000);
  }
  EXPECT_EQ(st, IoStatus::TooLarge);
  EXPECT_LE(std::filesystem::file_size("big.txt"), 4096u);
}

TEST(FileLayerWrite, FullMemoryDiskIsAFailure) {
  FakeRun f;
  f.disk.put("other.txt", std::string(50, 'o'));
  f.disk.capacity = 1000;
  ASSERT_EQ(f->files.open(20, "full.txt", OpenStatus::Unknown, Position::Start, Access::Write), IoStatus::Ok);
  EXPECT_EQ(write_lines(f->files, 20, 100), IoStatus::NoRoom);
  EXPECT_EQ(f.disk.content("full.txt").size(), 950u);
}

TEST(FileLayerAhead, FileMadeAheadIsAdoptedWithWhatWasWrittenIntoIt) {
  FakeRun r;
  FileLayer& files = r->files;
  IoStatus st = IoStatus::Eof;
  std::unique_ptr<WriteStream> w = files.make_new("chan001.v2", st);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(st, IoStatus::Ok);
  EXPECT_EQ(w->write("ahead\n", 6), IoStatus::Ok);
  EXPECT_TRUE(files.exists("CHAN001.V2"));
  // A second making of the name, in any letter case, is refused.
  EXPECT_EQ(files.make_new("CHAN001.V2", st), nullptr);
  EXPECT_EQ(st, IoStatus::Exists);
  // The unit that adopts it keeps what was written ahead; lines written on the unit follow.
  ASSERT_EQ(files.adopt(30, "chan001.v2", std::move(w)), IoStatus::Ok);
  EXPECT_TRUE(files.is_open_name("chan001.v2"));
  EXPECT_EQ(files.write_line(30, "on the unit"), IoStatus::Ok);
  EXPECT_EQ(files.close(30), IoStatus::Ok);
  EXPECT_EQ(r.disk.content("chan001.v2"), "ahead\non the unit\n");

  // What cannot be made gives the status an open would.
  r.disk.mkdir("folder");
  EXPECT_EQ(files.make_new("folder", st), nullptr);
  EXPECT_EQ(st, IoStatus::IsDirectory);
  EXPECT_EQ(files.make_new("nodir/chan001.v2", st), nullptr);
  EXPECT_TRUE(io_failed(st));
}

// In a large directory a file made ahead is made as written beside a file of another letter
// case; should it go before its unit adopts it, its name still stands for the path it was made
// at, so that giving it up never removes the other file.
TEST(FileLayerAhead, AFileMadeAheadIsGivenUpAtItsOwnPath) {
  FakeRun r;
  for (int i = 0; i < 400; ++i) r.disk.put("other" + std::to_string(i) + ".dat", "x\n");
  r.disk.put("CHAN001.V2", "theirs\n");
  IoStatus st = IoStatus::Eof;
  std::unique_ptr<WriteStream> w = r->files.make_new("chan001.v2", st);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->close(), IoStatus::Ok);
  EXPECT_TRUE(r.disk.has("chan001.v2"));
  r.disk.remove("chan001.v2");  // by another process
  EXPECT_EQ(r->files.host("chan001.v2"), "chan001.v2");
  EXPECT_FALSE(r->files.names().disk().remove(r->files.host("chan001.v2")).ok());
  EXPECT_EQ(r.disk.content("CHAN001.V2"), "theirs\n");
}

// On the real disk, what stands in the way of a file opened ahead is told as an open would tell
// it, and a file under another letter case counts as the name's: nothing is made beside it.
TEST(FileLayerAhead, WhatStandsInTheWayOnTheRealDisk) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*make)();
    IoStatus want;
  } cases[] = {
      {"a file of the name", [] { std::ofstream("chan001.v2") << "x\n"; }, IoStatus::Exists},
      {"a file under another case", [] { std::ofstream("CHAN001.V2") << "x\n"; }, IoStatus::Exists},
      {"a directory", [] { fs::create_directory("chan001.v2"); }, IoStatus::IsDirectory},
      {"a pipe", [] { ASSERT_EQ(::mkfifo("chan001.v2", 0600), 0); }, IoStatus::IsDevice},
      {"a link that leads nowhere", [] { fs::create_symlink("nowhere", "chan001.v2"); }, IoStatus::Exists},
      {"a link under another case that leads nowhere", [] { fs::create_symlink("nowhere", "Chan001.V2"); },
       IoStatus::Exists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    DiskRun r;
    EXPECT_FALSE(r->files.exists("chan001.v2"));  // the listing is read before the file comes
    c.make();
    IoStatus st = IoStatus::Ok;
    EXPECT_EQ(r->files.make_new("chan001.v2", st), nullptr);
    EXPECT_EQ(st, c.want);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 1u) << "nothing made beside it";
  }
}

// Another process makes a file right after one of the run's own, within the same second of a
// disk whose times move in whole seconds: the directory's version cannot show it, yet looked for
// as written it is found, and a file opened ahead under its name is refused.
TEST(FileLayerAhead, FileMadeByAnotherRightAfterTheRunsOwnIsSeen) {
  FakeRun r;
  r.disk.watchable = false;
  r.disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
  r.disk.put("station.v2", "");
  r.disk.now.second = 5;                        // the directory's last change lies a tick back
  EXPECT_FALSE(r->files.exists("chan002.v2"));  // the listing is read
  IoStatus st = IoStatus::Eof;
  ASSERT_NE(r->files.make_new("chan001.v2", st), nullptr);
  r.disk.put("chan002.v2", "theirs\n");
  EXPECT_TRUE(r->files.exists("chan002.v2"));
  EXPECT_EQ(r->files.make_new("chan002.v2", st), nullptr);
  EXPECT_EQ(st, IoStatus::Exists);
  EXPECT_EQ(r.disk.content("chan002.v2"), "theirs\n") << "theirs is left as it was";
}

namespace {
// A memory disk on which another process removes a file right after the run has looked at it.
class GoneAfterLook : public MemoryDisk {
 public:
  FileInfo stat(const std::string& path) override {
    const FileInfo fi = MemoryDisk::stat(path);
    if (path == gone) {
      remove(gone);
      gone.clear();
    }
    return fi;
  }
  std::string gone;
};
}  // namespace

// Another process removes a name under another letter case right after one of the run's own
// files, within the same second of a disk whose times move in whole seconds: the version cannot
// show it and the kept listing still holds the name, yet a file made ahead is made under its own
// name as written, unless another case of it is truly there when it is made.
TEST(FileLayerAhead, NameRemovedByAnotherRightAfterTheRunsOwnIsNotUsed) {
  struct Case {
    const char* what;
    std::vector<const char*> theirs;   // made before the run's first file
    std::vector<const char*> removed;  // removed, and then made, right after it
    std::vector<const char*> made;
    const char* want;  // where the file is made, or null for "already exists"
  } cases[] = {
      {"removed", {"CHAN142.V2"}, {"CHAN142.V2"}, {}, "chan142.v2"},
      {"there", {"CHAN142.V2"}, {}, {}, nullptr},
      {"one of two removed", {"CHAN142.V2", "Chan142.v2"}, {"CHAN142.V2"}, {}, nullptr},
      {"removed, another case made", {"CHAN142.V2"}, {"CHAN142.V2"}, {"chan142.V2"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun r;
    r.disk.watchable = false;
    r.disk.now = FileStamp{2026, 12, 30, 7, 0, 0};
    r.disk.put("station.v2", "");
    for (const char* n : c.theirs) r.disk.put(n, "theirs\n");
    r.disk.now.second = 5;  // the directory's last change lies a tick back
    IoStatus st = IoStatus::Eof;
    ASSERT_NE(r->files.make_new("chan141.v2", st), nullptr);  // reads the listing, takes the file in
    for (const char* n : c.removed) r.disk.remove(n);
    for (const char* n : c.made) r.disk.put(n, "theirs\n");
    auto w = r->files.make_new("chan142.v2", st);
    if (c.want) {
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(r.disk.has(c.want));
      ASSERT_EQ(r->files.adopt(30, "chan142.v2", std::move(w)), IoStatus::Ok);
      EXPECT_EQ(r->files.write_line(30, "ours"), IoStatus::Ok);
      EXPECT_EQ(r->files.close(30), IoStatus::Ok);
      EXPECT_EQ(r.disk.content(c.want), "ours\n");
    } else {
      EXPECT_EQ(w, nullptr);
      EXPECT_EQ(st, IoStatus::Exists);
    }
    for (const char* n : c.theirs) {
      if (r.disk.has(n)) {
        EXPECT_EQ(r.disk.content(n), "theirs\n") << n;
      }
    }
    for (const char* n : c.made) EXPECT_EQ(r.disk.content(n), "theirs\n") << n;
    for (const char* n : c.removed) EXPECT_FALSE(r.disk.has(n)) << n << " made again";
  }

  // Removed after the look that found it, before the making: the name was taken when looked at,
  // and nothing is made under the other's letter case.
  tessaron::testing::RunOn<GoneAfterLook> r;
  r.disk.put("CHAN142.V2", "theirs\n");
  r.disk.gone = "CHAN142.V2";
  IoStatus st = IoStatus::Ok;
  EXPECT_EQ(r->files.make_new("chan142.v2", st), nullptr);
  EXPECT_EQ(st, IoStatus::Exists);
  EXPECT_FALSE(r.disk.has("CHAN142.V2"));
  EXPECT_FALSE(r.disk.has("chan142.v2"));
}
