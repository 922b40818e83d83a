/*
 * Hands command lines to the run's command interpreter as text and checks what comes back: the
 * status, the lines on the fake console and the files on the disk. It covers echo, del, dir and
 * fd, then unknown commands, redirection and quoting. Most tests use a memory disk, whose room and
 * stamps can be set at will; those that need real file sizes, local time or proof that no shell
 * runs work in a scratch directory. Console lines pile up until they are cleared, so a test that
 * expects an exact screen clears them between commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/dos/file_search.h"
#include "platform/text/text.h"
#include "support/fake_run.h"
#include "support/scratch_dir.h"

using namespace tessaron;
using tessaron::testing::DiskRun;
using tessaron::testing::FakeRun;
using tessaron::testing::lines_of;
using tessaron::testing::ScratchDir;

namespace {

// Bare names in a set, so the comparison does not depend on the order in which the directory is
// read.
std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

TEST(InterpreterEcho, WritesTextOrEchoIsOnIntoRedirectedFiles) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("old.txt", "old\n");
  // Echo drops the one blank that parts it from its text and the blanks before ">", and keeps the
  // others: "echo  two  blanks>" writes " two  blanks". With no text it tells its own state
  // instead.
  struct Case {
    const char* cmd;
    const char* file;
    const char* want;
  } cases[] = {
      {"echo Marker file. >SplitWas.bad", "SplitWas.bad", "Marker file.\n"},
      {"echo >BatIsRdy ", "BatIsRdy", "ECHO is on.\n"},
      {"echo", nullptr, nullptr},
      {"echo  two  blanks>tight.txt", "tight.txt", " two  blanks\n"},
      {"echo new > OLD.TXT", "old.txt", "new\n"},
      {"echo more >>old.txt", "old.txt", "new\nmore\n"},
      {"ECHO upper >> fresh.txt", "fresh.txt", "upper\n"},
  };
  // The order of the cases matters, since they share one disk: ">" first replaces "old" with
  // "new", and ">>" then adds "more" to what that case left.
  for (const auto& c : cases) {
    EXPECT_EQ(r.runner(c.cmd), 0) << c.cmd;
    if (c.file) {
      EXPECT_EQ(f.disk.content(c.file), c.want) << c.cmd;
    }
  }
  // Only the unredirected echo reached the screen, and every other line went into its file.
  EXPECT_EQ(f.con.lines, std::vector<std::string>{"ECHO is on."});
  // OLD.TXT had to find old.txt; a second file beside it would mean that the redirection took the
  // name's letter case as it stood.
  EXPECT_FALSE(f.disk.has("OLD.TXT"));

  f.con.lines.clear();
  // The name nul, in any of these letter cases, is the device that swallows output: the text
  // reaches neither the screen nor a file.
  for (const char* cmd : {"echo gone >nul", "echo gone >NUL", "echo gone>Nul"}) EXPECT_EQ(r.runner(cmd), 0) << cmd;
  EXPECT_TRUE(f.con.lines.empty());
  EXPECT_FALSE(f.disk.has("nul"));
  EXPECT_FALSE(f.disk.has("NUL"));
}

TEST(InterpreterDel, RemovesWithoutRegardToCaseAndToleratesMissingFiles) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("sysCalls.log", "x");
  f.disk.put("a.tmp", "");
  f.disk.put("B.TMP", "");
  f.disk.put("keep.txt", "");
  f.disk.mkdir("work");
  f.disk.mkdir("d.tmp");

  EXPECT_EQ(r.runner("del syscalls.log"), 0);
  EXPECT_FALSE(f.disk.has("sysCalls.log"));
  EXPECT_TRUE(f.con.lines.empty());

  // A missing file is told on the screen, yet the status stays 0, so a caller cannot learn from
  // the status whether anything was removed.
  EXPECT_EQ(r.runner("del mesg2log.err "), 0);
  EXPECT_EQ(f.con.lines, std::vector<std::string>{"File not found"});

  EXPECT_EQ(r.runner("del *.tmp"), 0);
  EXPECT_FALSE(f.disk.has("a.tmp"));
  EXPECT_FALSE(f.disk.has("B.TMP"));
  EXPECT_TRUE(f.disk.has("keep.txt"));
  EXPECT_TRUE(f.disk.has("d.tmp"));  // a pattern removes files only

  f.con.lines.clear();
  // A directory named outright is refused with a failing status, unlike d.tmp above, which the
  // pattern passed over.
  EXPECT_NE(r.runner("del work"), 0);
  EXPECT_EQ(f.con.lines, std::vector<std::string>{"Access denied"});
  EXPECT_TRUE(f.disk.has("work"));
}

TEST(InterpreterDir, BareListingIsSortedWithoutRegardToCaseAndSkipsDirectories) {
  FakeRun f;
  tessaron::Run& r = *f;
  for (const char* n : {"b.v1", "A.v1", "c.V1", "a.v2", "sub/z.v1", "sub/Y.V1"}) f.disk.put(n, "");
  f.disk.mkdir("dirs.v1");

  EXPECT_EQ(r.runner("dir /b /on *.v1 >dir_fil$.14"), 0);
  EXPECT_EQ(f.disk.content("dir_fil$.14"), "A.v1\nb.v1\nc.V1\n");

  EXPECT_EQ(r.runner("dir /b /on sub\\*.V1 >list"), 0);
  EXPECT_EQ(f.disk.content("list"), "Y.V1\nz.v1\n");
  // The same directory by another spelling: drive letter, forward slashes and upper-case switches.
  // The names are listed without their directory, and "?" stands for the single character before
  // ".v1".
  EXPECT_EQ(r.runner("DIR /B /ON c:/sub/?.v1 >list"), 0);
  EXPECT_EQ(f.disk.content("list"), "Y.V1\nz.v1\n");
  EXPECT_TRUE(f.con.lines.empty());

  // No match: the list file is still made, and holds no name.
  EXPECT_EQ(r.runner("dir /b /on *.v3 >dir_fil$.14"), 1);
  // The bare listing sends its "File Not Found" to the screen, so a reader of the list file sees
  // no names and never takes the message for one. The full listing differs: its message goes into
  // the file.
  EXPECT_TRUE(f.disk.has("dir_fil$.14"));
  EXPECT_EQ(f.disk.content("dir_fil$.14"), "");
  EXPECT_EQ(f.con.lines, std::vector<std::string>{"File Not Found"});
}

// What a pattern stands for, beside the file it lists into: the names of its directory that it
// matches, the one file whose name holds its "*" where there is one, and nothing where its
// directory is missing or a file.
TEST(InterpreterDir, APatternListsItsDirectoryOrTheFileOfItsName) {
  // The first case shows the order as well: B.V2 comes after a.v2 because letter case is ignored,
  // and chan***.v2 before chan001.v2 because "*" sorts before "0". The second would also list
  // chan001.v2 if its asterisks were taken as wildcards.
  struct Case {
    const char* pattern;
    int status;
    const char* want;
  } cases[] = {
      {"*.v2", 0, "a.v2\nB.V2\nchan***.v2\nchan001.v2\n"},
      {"chan***.v2", 0, "chan***.v2\n"},
      {"nodir\\*.v2", 1, ""},
      {"c.txt\\*.v2", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FakeRun f;
    f.disk.watchable = false;
    for (const char* n : {"a.v2", "B.V2", "c.txt", "chan***.v2", "chan001.v2"}) f.disk.put(n, "x\n");
    EXPECT_EQ(f->runner(std::string("dir /b /on ") + c.pattern + " >list"), c.status);
    EXPECT_EQ(f.disk.content("list"), c.want);
  }
}

TEST(InterpreterDir, FullListingPutsTheEntryOnTheSixthLine) {
  FakeRun f;
  tessaron::Run& r = *f;
  // The hours are picked for the twelve-hour clock: 9:05 is 9:05a, 14:07 is 2:07p, half past
  // midnight is 12:30a and noon is 12:00p.
  f.disk.put("mesg2log.err", "", FileStamp{1997, 3, 14, 9, 5, 0});
  f.disk.put("chan033.v2", std::string(1234, 'x'), FileStamp{2003, 11, 2, 14, 7, 9});
  f.disk.put("noext", "ab", FileStamp{1999, 12, 31, 0, 30, 0});
  f.disk.put("longername.text", "", FileStamp{2000, 1, 1, 12, 0, 0});

  // The name is cut to eight characters and the extension to three, so longername.text shows as
  // "longerna tex". The size is set to the right, and the year has two digits.
  struct Case {
    const char* cmd;
    const char* entry;
  } cases[] = {
      {"dir  mesg2log.err >dir_len$.15 ", "mesg2log err         0 03-14-97   9:05a"},
      {"dir  CHAN033.V2 >dir_len$.15", "chan033  v2       1234 11-02-03   2:07p"},
      {"dir  noext >dir_len$.15", "noext                2 12-31-99  12:30a"},
      {"dir  longername.text >dir_len$.15", "longerna tex         0 01-01-00  12:00p"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r.runner(c.cmd), 0) << c.cmd;
    // Each command replaces the file, so the count stays at seven lines: five of heading, the
    // entry and the totals.
    const auto l = lines_of(f.disk.content("dir_len$.15"));
    ASSERT_EQ(l.size(), 7u) << c.cmd;
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " Volume in drive C is TESSARON");
    EXPECT_EQ(l[2], " Volume Serial Number is 0000-0000");
    EXPECT_TRUE(begins_with(l[3], " Directory of "));
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], c.entry) << c.cmd;
  }
  // The columns the file-length reader takes apart.
  const auto l = lines_of(f.disk.content("dir_len$.15"));
  // Columns count from one: the name takes 1 to 8, the extension 10 to 12 and the size 14 to 22.
  // Moving any of them breaks a reader that cuts the line by position.
  EXPECT_EQ(cols(l[5], 1, 8), "longerna");
  EXPECT_EQ(cols(l[5], 9, 1), " ");
  EXPECT_EQ(cols(l[5], 10, 3), "tex");
  EXPECT_EQ(cols(l[5], 14, 9), "        0");
  EXPECT_EQ(l[6], "        1 file(s)              0 bytes");

  EXPECT_EQ(r.runner("dir  missing.err >dir_len$.15"), 1);
  const auto m = lines_of(f.disk.content("dir_len$.15"));
  // The message stands on the sixth line, where the entry would be, and no totals follow. A reader
  // that goes straight to that line must be ready to find text there in place of a size.
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[5], "File not found");
}

TEST(InterpreterDir, SizeTooWideForItsColumnsShowsAsterisks) {
  ScratchDir dir;
  DiskRun d;
  tessaron::Run& r = *d;
  std::ofstream("big.dat").close();
  // Ten digits, one more than the nine columns of the size; 999,999,999 is the largest that fits.
  std::filesystem::resize_file("big.dat", 1'000'000'000);  // sparse: takes no room
  EXPECT_EQ(r.runner("dir  big.dat >dir_len$.15"), 0);
  std::ifstream in("dir_len$.15");
  std::string line;
  // Six reads leave the sixth line, the entry, in line.
  for (int i = 0; i < 6; ++i) std::getline(in, line);
  EXPECT_EQ(cols(line, 1, 22), "big      dat *********");
}

TEST(InterpreterFd, HelpTextNamesTheDate) {
  FakeRun f;
  tessaron::Run& r = *f;
  EXPECT_EQ(r.runner("fd /? >txt_from.fd"), 0);
  const auto l = lines_of(f.disk.content("txt_from.fd"));
  // Stops here on an empty file, since l[0] below would then lie outside the vector.
  ASSERT_FALSE(l.empty());
  EXPECT_NE(l[0].find("Date"), std::string::npos);
}

TEST(InterpreterFd, SetsTheLastWriteTime) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("chan033.v2", "data\n", FileStamp{2020, 6, 1, 8, 0, 0});
  // A year of two digits from 80 to 99 belongs to the 1900s and one from 00 to 79 to the 2000s:
  // "02/29/80" is 1980, while "12/31/79" is 2079.
  struct Case {
    const char* date;
    // The ninth character is a blank for the 24-hour clock, or "a" or "p" for the twelve-hour one:
    // "02:07:08p" is 14:07:08 and "12:15:00a" is 00:15:00.
    const char* time;
    const char* later;  // " /2" where the later instant of a local time shown twice is meant
    FileStamp want;
  } cases[] = {
      {"03/05/93", "14:07:09 ", "", {1993, 3, 5, 14, 7, 9}},
      {"01/01/00", "00:00:00 ", "", {2000, 1, 1, 0, 0, 0}},
      {"12/31/79", "23:59:59 ", "", {2079, 12, 31, 23, 59, 59}},
      {"02/29/80", "02:07:08p", "", {1980, 2, 29, 14, 7, 8}},
      {"07/04/96", "12:15:00a", "", {1996, 7, 4, 0, 15, 0}},
      {"11/05/23", "01:30:08 ", " /2", {2023, 11, 5, 1, 30, 8, 1}},
      {"11/05/23", "01:30:08 ", "", {2023, 11, 5, 1, 30, 8, 0}},  // the fold is not kept from before
      // A year of four digits is that year, whatever its century.
      {"06/15/2085", "12:34:56 ", "", {2085, 6, 15, 12, 34, 56}},
      {"03/04/2150", "10:00:00 ", "", {2150, 3, 4, 10, 0, 0}},
      {"12/31/1979", "19:00:00 ", "", {1979, 12, 31, 19, 0, 0}},
      {"06/15/1970", "12:00:00 ", "", {1970, 6, 15, 12, 0, 0}},
      {"03/05/1993", "14:07:08 ", "", {1993, 3, 5, 14, 7, 8}},
      {"01/01/0001", "00:00:00 ", "", {1, 1, 1, 0, 0, 0}},
      {"12/31/9999", "23:59:58 ", "", {9999, 12, 31, 23, 59, 58}},
      {"02/29/2400", "00:00:00 ", "", {2400, 2, 29, 0, 0, 0}},
      {"11/04/2085", "01:30:08 ", " /2", {2085, 11, 4, 1, 30, 8, 1}},
  };
  // The cases date one file in turn, so each must set the whole stamp. The second 01:30:08 in 2023
  // follows one with fold 1 and has to bring it back to 0.
  for (const auto& c : cases) {
    // The dating command as it is built: name (10), date (8) and time (9) in fixed places.
    const std::string cmd = "fd " + fixed("CHAN033.V2", 10) + " /D:" + c.date + " /T" + c.time + c.later + " >nul";
    EXPECT_EQ(r.runner(trimmed(cmd)), 0) << cmd;
    const FileStamp t = f.disk.stat("chan033.v2").mtime;
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.fold}),
              (std::vector<int>{c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second,
                                c.want.fold}))
        << cmd;
  }
  EXPECT_TRUE(f.con.lines.empty());
  EXPECT_EQ(f.disk.content("chan033.v2"), "data\n");

  const FileStamp before = f.disk.stat("chan033.v2").mtime;
  // In turn: a missing file, month 13, 29 February in a common year, hour 24, a date and a time
  // that cannot be read, year 0, 29 February 2100 (a century not divisible by 400, unlike 2400
  // above), and years of five and three digits.
  for (const char* bad : {"fd chan099.v2 /D:03/05/93 /T14:07:09", "fd chan033.v2 /D:13/05/93 /T14:07:09",
                          "fd chan033.v2 /D:02/29/93 /T14:07:09", "fd chan033.v2 /D:03/05/93 /T24:00:00",
                          "fd chan033.v2 /D:3-5 /T14:07:09", "fd chan033.v2 /D:03/05/93 /Tnoon",
                          "fd chan033.v2 /D:01/01/0000 /T14:07:09", "fd chan033.v2 /D:02/29/2100 /T14:07:09",
                          "fd chan033.v2 /D:01/01/10000 /T14:07:09", "fd chan033.v2 /D:01/01/993 /T14:07:09"}) {
    f.con.lines.clear();
    EXPECT_NE(r.runner(bad), 0) << bad;
    EXPECT_EQ(f.con.lines.size(), 1u) << bad;
  }
  // The year is enough to show that nothing was set: the last good case left 2085, and none of the
  // refused commands names that year.
  EXPECT_EQ(f.disk.stat("chan033.v2").mtime.year, before.year);
}

// A channel file is dated right after its unit closes it. Whatever became of the file since
// (taken away by another process), the dating tells it as for any file; a name in another
// letter case still finds the file.
TEST(InterpreterFd, AFileJustClosedIsDatedOrReportedAsAnyOther) {
  struct Case {
    const char* dated_as;
    bool removed;  // by someone else, between the close and the dating
    const char* screen;
  } cases[] = {
      {"chan001.v2", false, nullptr},
      {"CHAN001.V2", false, nullptr},
      {"chan001.v2", true, "File not found - chan001.v2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dated_as) + (c.removed ? " removed" : ""));
    FakeRun f;
    tessaron::Run& r = *f;
    ASSERT_EQ(r.files.open(30, "chan001.v2", OpenStatus::New, Position::Start, Access::Write), tessaron::IoStatus::Ok);
    ASSERT_EQ(r.files.write_line(30, "data"), tessaron::IoStatus::Ok);
    ASSERT_EQ(r.files.close(30), tessaron::IoStatus::Ok);
    if (c.removed) {
      ASSERT_EQ(f.disk.remove("chan001.v2"), Outcome::Ok);
    }
    // Redirecting to nul hides only the ordinary output; a failure still reaches the screen, which
    // the case of the removed file relies on.
    const int status = r.runner("fd " + std::string(c.dated_as) + " /D:03/05/93 /T14:07:08  >nul");
    if (c.screen) {
      EXPECT_NE(status, 0);
      EXPECT_EQ(f.con.lines, std::vector<std::string>{c.screen});
      // Dating must not bring the file back under its name.
      EXPECT_FALSE(f.disk.has("chan001.v2"));
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(f.con.lines.empty());
      const FileStamp t = f.disk.stat("chan001.v2").mtime;
      EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
                (std::vector<int>{1993, 3, 5, 14, 7, 8}));
    }
  }
}

TEST(InterpreterFd, DatesAFileOnTheRealDiskInLocalTime) {
  ScratchDir dir;
  DiskRun d;
  tessaron::Run& r = *d;
  std::ofstream("chan001.v1") << "x\n";
  EXPECT_EQ(r.runner("fd chan001.v1 /D:03/05/93 /T14:07:09  >nul"), 0);
  std::uint16_t date = 0, time = 0;
  // Set and read back in local time, so the result does not depend on the zone of the machine. The
  // second comes back halved, 9 as 4.
  ASSERT_EQ(find_first(r.names, "chan001.v1", date, time), 0);
  EXPECT_EQ(date, ((1993 - 1980) << 9) | (3 << 5) | 5);
  EXPECT_EQ(time, (14 << 11) | (7 << 5) | 4);
}

TEST(InterpreterFd, ANameWhoseAsterisksArePartOfAFileIsThatFileAlone) {
  // A channel number that did not fit its three places names chan***.v2; dating it must not
  // re-date every other channel file.
  FakeRun f;
  tessaron::Run& r = *f;
  const FileStamp old{2020, 6, 1, 8, 0, 0};
  f.disk.put("chan***.v2", "x\n", old);
  f.disk.put("chan001.v2", "y\n", old);
  EXPECT_EQ(r.runner("fd chan***.v2 /D:03/05/93 /T14:07:08  >nul"), 0);
  EXPECT_EQ(f.disk.stat("chan***.v2").mtime.year, 1993);
  EXPECT_EQ(f.disk.stat("chan001.v2").mtime.year, 2020);
  // Without such a file the asterisks are wildcards, as ever.
  EXPECT_EQ(r.runner("fd chan0*.v2 /D:03/05/93 /T14:07:08"), 0);
  EXPECT_EQ(f.disk.stat("chan001.v2").mtime.year, 1993);
}

TEST(InterpreterUnknown, AnswersBadCommand) {
  FakeRun f;
  tessaron::Run& r = *f;
  // The first word must match a command as a whole: "dirx /b" is not dir with something after it,
  // and the name of a batch file is not run either.
  for (const char* cmd : {"touch x", "rm -f keep.txt", "copy a b", "dos+ dir", "sysCallr.bat", "dirx /b"}) {
    f.con.lines.clear();
    EXPECT_NE(r.runner(cmd), 0) << cmd;
    EXPECT_EQ(f.con.lines, std::vector<std::string>{"Bad command or file name"}) << cmd;
  }
  EXPECT_EQ(f.disk.nodes.size(), 1u);  // nothing but the root
}

TEST(InterpreterSafety, ShellSyntaxInAPatternRunsNothing) {
  ScratchDir dir;
  DiskRun d;
  tessaron::Run& r = *d;
  std::ofstream("a.v2").close();
  // Each pattern would make a file x if a shell ever saw it. The real disk is needed here, since a
  // command started outside the run would leave no trace on a memory disk.
  const char* patterns[] = {"*.v2;touch x",   "$(touch x)",     "`touch x`",    "*.v2 && touch x",
                            "*.v2 | touch x", "*.v2 & touch x", "*.v2\ttouch x"};
  for (const char* p : patterns) {
    // The status is left aside because some of these may fail as patterns; what counts is that
    // list is the only new file.
    r.runner(std::string("dir /b /on ") + p + " >list");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.v2", "list"})) << p;
    // Removed so that the next pattern has to make its own list.
    std::filesystem::remove("list");
  }
}

TEST(InterpreterRedirect, FailuresToWriteTheOutputAreReported) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.mkdir("folder");
  // A missing directory, a directory in the file's place, and ">" and ">>" with no name after
  // them. Each must give a failing status and exactly one line on the screen.
  for (const char* cmd : {"echo x >nodir\\out.txt", "echo x >folder", "echo x >", "dir /b /on *.v1 >>"}) {
    f.con.lines.clear();
    EXPECT_NE(r.runner(cmd), 0) << cmd;
    EXPECT_EQ(f.con.lines.size(), 1u) << cmd;
  }
  f.disk.put("a.v1", "");
  // The listing is "a.v1" and a line end, five bytes, so room for three makes the write fail
  // partway. a.v1 itself is empty and takes none of the room.
  f.disk.capacity = 3;
  f.con.lines.clear();
  EXPECT_NE(r.runner("dir /b /on *.v1 >list"), 0);
  EXPECT_EQ(f.con.lines, std::vector<std::string>{"Insufficient disk space"});
  EXPECT_TRUE(f.disk.has("list"));
  EXPECT_EQ(f.disk.content("list"), "") << "an output file that could not be written in full is left empty";
  // An appended file keeps what it held.
  f.disk.capacity = -1;
  f.disk.put("log", "old\n");
  // log already holds four bytes, which leaves two for the five of the listing.
  f.disk.capacity = 6;
  EXPECT_NE(r.runner("dir /b /on *.v1 >>log"), 0);
  // Only the old part is compared; how much of the new line got in before the room ran out is left
  // open.
  EXPECT_EQ(f.disk.content("log").substr(0, 4), "old\n");
}

TEST(InterpreterQuotes, AQuotedNameMayHoldBlanksOrBeginWithASlash) {
  FakeRun f;
  tessaron::Run& r = *f;
  f.disk.put("my dir/a b.v1", "x\n", FileStamp{2020, 6, 1, 8, 0, 0});
  f.disk.put("my dir/c.v1", "");
  f.disk.put("data/x.v1", "");
  f.disk.put("t/\tb.v1", "");
  // Quotes join what they enclose to the word around them, so my" "dir/c* is one word, and a ">"
  // between them is plain text. Echo writes the quotes out as typed. In the bare listing the tab
  // shows as "?" and the whole name stands between slashes.
  struct Case {
    const char* cmd;
    int status;
    const char* file;  // the output file and what it holds; null for none
    const char* want;
  } cases[] = {
      {"dir /b /on \"my dir/*.v1\" >\"out list\"", 0, "out list", "a b.v1\nc.v1\n"},
      {"dir /b /on \"/data/*.v1\" >list", 0, "list", "x.v1\n"},
      {"dir /b /on my\" \"dir/c* >list", 0, "list", "c.v1\n"},
      {"echo \"a > b\" >q.txt", 0, "q.txt", "\"a > b\"\n"},
      // A backslash separates directories in a quoted word too, and a tab after it is part of
      // the name (which the bare listing cannot write as it stands).
      {"dir /b /on \"t\\\t*.v1\" >tl", 0, "tl", "/?b.v1/\n"},
      {"fd \"my dir/a b.v1\" /D:03/05/93 /T14:07:08 >nul", 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r.runner(c.cmd), c.status) << c.cmd;
    if (c.file) {
      EXPECT_EQ(f.disk.content(c.file), c.want) << c.cmd;
    }
  }
  // No case in the table may write to the screen, so the switch message checked at the end is the
  // only line there.
  EXPECT_TRUE(f.con.lines.empty());
  EXPECT_EQ(f.disk.stat("my dir/a b.v1").mtime.year, 1993);
  EXPECT_EQ(r.runner("del \"my dir/a b.v1\""), 0);
  EXPECT_FALSE(f.disk.has("my dir/a b.v1"));
  EXPECT_EQ(r.runner("del \"t\\\tb.v1\""), 0);
  EXPECT_FALSE(f.disk.has("t/\tb.v1"));
  // Without quotes a word that begins with "/" is a switch, as ever.
  EXPECT_EQ(r.runner("dir /b /on /data/*.v1 >list"), 1);
  EXPECT_EQ(f.con.lines, std::vector<std::string>{"Invalid switch - /data/*.v1"});
}

// A blank, a tab or a leading "/" calls for quotes, because each would otherwise split the word or
// make it a switch. Wildcards, backslashes and a "/" further in do not, so such names pass
// unchanged.
TEST(InterpreterQuotes, CommandWordsQuoteOnlyWhatNeedsIt) {
  struct Case {
    const char* name;
    const char* word;
  } cases[] = {
      {"*.v1", "*.v1"},         {"sub/*.v1", "sub/*.v1"},         {"..\\data\\a.v2", "..\\data\\a.v2"},
      {"a b.v1", "\"a b.v1\""}, {"/data/*.v1", "\"/data/*.v1\""}, {"t\\\tb.v1", "\"t\\\tb.v1\""},
  };
  for (const auto& c : cases) EXPECT_EQ(command_word(c.name), c.word) << c.name;
}
