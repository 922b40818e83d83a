#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "listing/get_filenames.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using tessaron::testing::stop_text;
using Lines = std::vector<std::string>;

namespace {

// A run on an in-memory disk whose clock moves on; commands go to the real interpreter unless a test scripts the
// runner.
struct ListRun {
  FakeRun f;
  tessaron::Run& r = *f;
  Lines names;
  std::int32_t count = -1;
  ListRun() {
    f.clock.t = DateTime{1997, 3, 14, 9, 5, 7, 0};
    f.clock.step_hund = 1;
  }
  void list(std::string_view pattern, std::int32_t ktest = 0, std::int32_t maximum = 200) {
    get_filenames(r, fixed(pattern, 20), names, count, maximum, r.runner, ktest);
  }
  Lines got() const { return Lines(names.begin(), names.begin() + std::max(count, 0)); }
  std::string list_file() const { return "dir_fil$." + zero_field(r.listing.lu, 2); }
};

}  // namespace

TEST(GetFilenames, MatchingFilesComeBackInNameOrder) {
  ListRun t;
  for (const char* n : {"b.v1", "C.V1", "a.v1", "a.v2", "ab.v1x"}) t.f.disk.put(n, "x\n");
  t.list("*.v1", 1);
  EXPECT_EQ(t.got(), (Lines{"a.v1        ", "b.v1        ", "C.V1        "}));
  EXPECT_EQ(t.names.size(), 200u);
  EXPECT_TRUE(t.f.shown_text(" >In get_filenames, pattern=[*.v1]"));
  EXPECT_TRUE(t.f.shown_text(" <Lv get_filenames, nfiles= 3"));
  EXPECT_EQ(t.f.clock.sleeps, 0) << "the list file is complete when the command returns: nothing to wait for";
}

TEST(GetFilenames, ListFileIsDeletedUpToTraceLevelOneAndKeptFromTwo) {
  for (std::int32_t ktest : {0, 1, 2}) {
    SCOPED_TRACE(ktest);
    ListRun t;
    t.f.disk.put("a.v1", "x\n");
    t.list("*.v1", ktest);
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.f.disk.has(t.list_file()), ktest >= 2);
    EXPECT_EQ(t.f.shown_text("  dosCmd: dir /b /on *.v1 >" + t.list_file()), ktest >= 2);
  }
}

TEST(GetFilenames, NoMatchEndsTheRun) {
  ListRun t;
  t.f.disk.put("a.v2", "x\n");
  stop_text([&] { t.list("*.v1"); });
  EXPECT_TRUE(t.f.shown_text("No files to join, stop"));
}

TEST(GetFilenames, AListingThatFillsEveryPlaceIsTooMany) {
  for (int files : {199, 200}) {
    SCOPED_TRACE(files);
    ListRun t;
    for (int i = 0; i < files; ++i) t.f.disk.put("f" + zero_field(i, 3) + ".v1", "");
    if (files < 200) {
      t.list("*.v1");
      ASSERT_EQ(t.count, 199);
      EXPECT_EQ(t.names[198], "f198.v1     ");
    } else {
      stop_text([&] { t.list("*.v1"); });
      EXPECT_TRUE(t.f.shown_text("*Too many files match wildcard pattern in get_filenames"));
      EXPECT_EQ(t.count, 200);
    }
  }
}

TEST(GetFilenames, EveryLineOfTheBareListingIsANameButDirectoryEntries) {
  ListRun t;
  const std::string longest = std::string(254, 'n') + " ";  // a name of the most characters a name may have
  t.r.runner = [&](std::string_view c) {
    if (c.rfind("dir ", 0) == 0)
      t.f.disk.put(t.list_file(),
                   ".\n..\n\n"  // a directory's own entries and an empty line name no record file
                   "NULL.V1\nabNULL.v1\nABCDEFGH.NUL\n        x.v1\n.hidden.v1\nnul.v1\n"
                   "/st?.v1/\n/y.v1 /\n/" +
                       longest + "/\n");  // names that could not stand on a line
    if (c.rfind("del ", 0) == 0) t.f.disk.remove(std::string(trimmed(c.substr(4))));
    return 0;
  };
  t.list("*.v1");
  EXPECT_EQ(t.got(),
            (Lines{"NULL.V1     ", "abNULL.v1   ", "ABCDEFGH.NUL", "        x.v1", ".hidden.v1  ", "nul.v1      "}));
  EXPECT_EQ(t.r.listing.passed_over, (Lines{"st?.v1", "y.v1 ", longest}));
  EXPECT_TRUE(t.f.shown("*Passed over, a control character in the name: st?.v1"));
  EXPECT_TRUE(t.f.shown("*Passed over, a blank at the end of the name: \"y.v1 \""));
  EXPECT_FALSE(t.f.disk.has(t.list_file()));
}

TEST(GetFilenames, APatternTakesHiddenNamesOnlyWhenItBeginsWithADot) {
  struct Case {
    const char* pattern;
    Lines want;
  } cases[] = {
      {"*", {"        x.v2", "a.v2        ", "NULL.v2     "}},
      {"*.*", {"        x.v2", "a.v2        ", "NULL.v2     "}},
      {".*", {".a.v2       ", ".hidden     "}},
      {".h*", {".hidden     "}},
      {"sub/.*", {"sub/.b.v2   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ListRun t;
    for (const char* n : {"a.v2", "NULL.v2", "        x.v2", ".a.v2", ".hidden", "sub/.b.v2", "sub/b.v2"})
      t.f.disk.put(n, "x\n");
    t.list(c.pattern);
    EXPECT_EQ(t.got(), c.want);
  }
}

TEST(GetFilenames, CountedErrorsLetTheListingGoOn) {
  ListRun t;
  Lines commands;
  const std::string pattern(48, '?');
  t.r.runner = [&](std::string_view c) {
    commands.emplace_back(c);
    if (c.rfind("dir ", 0) == 0) t.f.disk.put(t.list_file(), "a.v1\n");
    return c.rfind("dir ", 0) == 0 ? 3 : 0;
  };
  get_filenames(t.r, pattern, t.names, t.count, 200, t.r.runner, 0);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.r.nerrmsg.count, 2);  // the long pattern and the failing command
  EXPECT_FALSE(t.f.shown_text("pattern too long"));
  EXPECT_FALSE(t.f.shown_text("Error in DIR"));
  // The long command is not cut, so the listing still reaches the list file.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], "dir /b /on " + pattern + " >" + t.list_file() + " ");
}

TEST(GetFilenames, FailuresAfterTheCommandEndTheRun) {
  enum class Does { Nothing, MakesADirectory, FailsToDelete, WritesNoName };
  struct Case {
    Does does;
    const char* message;
  };
  for (const Case& c : {Case{Does::Nothing, "Dir file not created in get_filenames; stop"},
                        Case{Does::MakesADirectory, "In get_filenames, Stop: Err opening DIR file for \"*.v1\":"},
                        Case{Does::FailsToDelete, "In get_filenames, Stop: Dir file deleting err=  5"},
                        Case{Does::WritesNoName, "No files to join, stop"}}) {
    SCOPED_TRACE(c.message);
    ListRun t;
    t.r.runner = [&](std::string_view cmd) {
      if (cmd.rfind("del ", 0) == 0) return 5;
      if (c.does == Does::MakesADirectory) t.f.disk.mkdir(t.list_file());
      if (c.does == Does::FailsToDelete) t.f.disk.put(t.list_file(), "a.v1\n");
      if (c.does == Does::WritesNoName) t.f.disk.put(t.list_file(), ".\n..\n");
      return 0;
    };
    stop_text([&] { t.list("*.v1"); });
    EXPECT_TRUE(t.f.shown_text(c.message));
  }
}

TEST(GetFilenames, TraceLevelThreePausesAndShowsEachLine) {
  ListRun t;
  t.f.disk.put("a.v1", "");
  t.list("*.v1", 3);
  EXPECT_TRUE(t.f.shown_text("Paused"));
  EXPECT_TRUE(t.f.shown_text("   1th Line: a.v1" + std::string(56, ' ')));
}

TEST(GetFilenames, NamesAreWholeAndKeepThePatternsDirectory) {
  const std::string long_name = std::string(40, 'n') + ".v1";
  struct Case {
    std::string pattern;
    Lines want;
  } cases[] = {
      {"*.v1", {"a.v1        ", long_name}}, {"sub/*.v1", {"sub/b.v1    ", "sub/c d.v1  "}},
      {"sub\\c*", {"sub\\c d.v1  "}},        {"/data/*.v1", {"/data/x.v1  "}},
      {"my dir/*", {"my dir/y.v1 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ListRun t;
    for (const std::string& n : {std::string("a.v1"), long_name, std::string("sub/b.v1"), std::string("sub/c d.v1"),
                                 std::string("data/x.v1"), std::string("my dir/y.v1")})
      t.f.disk.put(n, "x\n");
    get_filenames(t.r, c.pattern, t.names, t.count, 200, t.r.runner, 0);
    EXPECT_EQ(t.got(), c.want);
    EXPECT_FALSE(t.f.shown_text("Invalid switch"));
  }
}

TEST(GetFilenames, TheRunsOwnWorkFilesAreNeverListed) {
  ListRun t;
  for (const char* n : {"SplitWas.bad", "Tessaron.log", "TESSARON.LOG", "sysCalls.log", "syscalls.log", "mesg2log.err",
                        "dir_fil$.07", "DIR_LEN$.15", "txt_from.fd", "_error.msg", "sysCall.bat", "BatIsRdy",
                        "sysCallr.Bsy", "time_err", "sub/Tessaron.log"})
    t.f.disk.put(n, "x\n");
  // Names that only look like them are record files like any other.
  for (const char* n : {"a.v2", "dir_fil$.txt", "dir_fil$.1", "Tessaron.log.v2"}) t.f.disk.put(n, "x\n");
  t.list("*");
  EXPECT_EQ(t.got(), (Lines{"a.v2        ", "dir_fil$.1  ", "dir_fil$.txt", "Tessaron.log.v2"}));
  // The work files of a run made in another directory are not record files either.
  stop_text([&] { t.list("sub/*.*"); });
  EXPECT_TRUE(t.f.shown_text("No files to join, stop"));
}

TEST(GetFilenames, APatternHoldingADoubleQuoteStops) {
  ListRun t;
  t.f.disk.put("a.v1", "x\n");
  stop_text([&] { t.list("a\" *.v1"); });
  EXPECT_TRUE(t.f.shown_text("ERROR in get_filenames: \" in filename pattern; stop"));
}

namespace {

// A disk on which the list file can be opened but not read.
class UnreadableListDisk : public MemoryDisk {
 public:
  std::unique_ptr<ReadStream> open_read(const std::string& path, Outcome& err) override {
    auto in = MemoryDisk::open_read(path, err);
    if (!in || path.rfind("dir_fil$.", 0) != 0) return in;
    struct Failing : ReadStream {
      Outcome read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return Outcome::Other;  // an I/O error
      }
    };
    return std::make_unique<Failing>();
  }
};

}  // namespace

// The listing is this call's own or none: a list file left behind is removed before the command,
// and one that cannot be removed, or read, ends the run instead of being read as the answer.
TEST(GetFilenames, AListFileThatIsNotThisListingEndsTheRun) {
  struct Case {
    const char* what;
    bool removable;  // the old list file goes when it is deleted
    bool unreadable;
    const char* message;
  };
  for (const Case& c : {Case{"an old list, no new one", true, false, "Dir file not created in get_filenames; stop"},
                        Case{"an old list that stays", false, false,
                             "In get_filenames, Stop: old DIR file dir_fil$.14 cannot be replaced"},
                        Case{"a list that cannot be read", true, true, "In get_filenames, DIR file read err"}}) {
    SCOPED_TRACE(c.what);
    tessaron::testing::RunOn<UnreadableListDisk> f;
    f.clock.step_hund = 1;
    tessaron::Run& r = *f;
    f.disk.put("old.v1", "x\n");
    f.disk.put("dir_fil$.14", "old.v1\n");
    Lines commands;
    r.runner = [&](std::string_view cmd) {
      commands.emplace_back(cmd);
      if (cmd.rfind("del ", 0) == 0 && c.removable) f.disk.remove(std::string(trimmed(cmd.substr(4))));
      if (cmd.rfind("dir ", 0) == 0 && c.unreadable) f.disk.put("dir_fil$.14", "new.v1\n");
      return 0;
    };
    Lines names;
    std::int32_t count = -1;
    stop_text([&] { get_filenames(r, fixed("*.v1", 20), names, count, 200, r.runner, 0); });
    EXPECT_TRUE(f.shown_text(c.message));
    EXPECT_NE(count, 1);  // the old list's name never comes back
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "del dir_fil$.14");
    // An old list that stays is not even listed over.
    EXPECT_EQ(commands.size(), c.removable ? 2u : 1u);
  }
}

// A command the program builds is never cut: the listing of a pattern of any length goes into
// the list file and nowhere else, not into a user's file that the end of a cut command would
// name (the redirect's target cut to "dir", found as "DIR"), and the call log records it whole.
TEST(GetFilenames, ALongPatternsListingGoesIntoTheListFileOnly) {
  for (std::size_t len : {124u, 125u, 132u, 135u, 300u}) {
    SCOPED_TRACE(len);
    ListRun t;
    const std::string dir = std::string(len - 5, 'd');  // the pattern is dir + "/*.v2"
    const std::string pattern = dir + "/*.v2";
    t.f.disk.mkdir(dir);
    t.f.disk.put(dir + "/a.v2", "x\n");
    for (const char* mine : {"DIR", "dir_fil", "dir_fil$.1", "Dir_fil$.14x"}) t.f.disk.put(mine, "mine\n");
    get_filenames(t.r, pattern, t.names, t.count, 200, t.r.runner, 0);
    EXPECT_EQ(t.got(), (Lines{dir + "/a.v2"}));
    for (const char* mine : {"DIR", "dir_fil", "dir_fil$.1", "Dir_fil$.14x"})
      EXPECT_EQ(t.f.disk.content(mine), "mine\n") << mine;
    EXPECT_TRUE(
        t.f.disk.content("sysCalls.log").ends_with("dos:[dir /b /on " + pattern + " >" + t.list_file() + "]\n"));
  }
}
