/*
 * These tests put files with distinct one-line contents on a fake run's disk, then look names up
 * through the file layer, so that the line read back tells which file a name reached. They cover
 * letter case, the directory that drive C stands for, and long paths with blanks. The wildcard
 * matcher is called directly and needs no disk.
 */
#include <gtest/gtest.h>

#include "platform/dos/dos_names.h"
#include "platform/dos/file_layer.h"
#include "platform/text/text.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;

namespace {

// The markers in angle brackets differ from every content put here, so a failed open or read
// cannot pass for a match. Unit 30 is closed before returning, which lets one test call this
// repeatedly.
std::string first_line(FileLayer& files, std::string_view name) {
  std::string t(12, ' ');
  if (files.open(30, name, OpenStatus::Old, Position::Start, Access::Read) != IoStatus::Ok) return "<not opened>";
  const IoStatus st = files.read_line(30, t);
  files.close(30);
  return st == IoStatus::Ok ? std::string(trimmed(t)) : "<no line>";
}

}  // namespace

TEST(DosNamesCase, NamesFindFilesWithoutRegardToCaseAndTheExactNameWins) {
  FakeRun f;
  f.disk.put("sysCalls.log", "calls\n");
  f.disk.put("Data.txt", "upper\n");
  f.disk.put("data.txt", "lower\n");
  f.disk.put("Work/Sub/inner.TXT", "inner\n");
  FileLayer& files = f->files;
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"SYSCALLS.LOG", "calls"},    {"syscalls.log   ", "calls"},      {"data.txt", "lower"},
      {"Data.txt", "upper"},        {"work\\sub\\INNER.txt", "inner"}, {"WORK/SUB/inner.txt", "inner"},
      {".\\sysCalls.log", "calls"},
  };
  for (const auto& c : cases) EXPECT_EQ(first_line(files, c.name), c.want) << c.name;

  EXPECT_TRUE(files.exists("SysCalls.Log"));
  // Unit 31 stays open for the checks below. data.txt was opened earlier too, but first_line
  // closed it, so its name must count as not open.
  ASSERT_EQ(files.open(31, "syscalls.LOG", OpenStatus::Old, Position::Start, Access::Read), IoStatus::Ok);
  EXPECT_TRUE(files.is_open_name("SYSCALLS.log"));
  EXPECT_TRUE(files.is_open_name("./sysCalls.log"));
  EXPECT_FALSE(files.is_open_name("data.txt"));

  // A new file is made under its name as written, in the directory found without regard to case.
  ASSERT_EQ(files.open(32, "work\\NewFile.TXT", OpenStatus::New, Position::Start, Access::Write), IoStatus::Ok);
  files.close(32);
  EXPECT_TRUE(f.disk.has("Work/NewFile.TXT"));
  // The disk tells letter cases apart, so this shows that no second directory was made beside
  // Work.
  EXPECT_FALSE(f.disk.has("work/NewFile.TXT"));
}

TEST(DosNamesDrive, DriveCStandsForTheConfiguredDirectory) {
  FakeRun f;
  f.disk.put("drive/TimeZone.PC", "zone\n");
  f.disk.put("TimeZone.PC", "root\n");
  EXPECT_EQ(first_line(f->files, "c:\\TimeZone.PC"), "root") << "the root by default";
  // Set after a lookup has already been made, so the new directory must take effect for the very
  // next name.
  f.platform.settings.drives['C'] = "/drive";
  for (const char* name : {"c:\\TimeZone.PC", "C:/timezone.pc", "c:timezone.pc"})
    EXPECT_EQ(first_line(f->files, name), "zone") << name;
}

TEST(DosNamesWildcards, MatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool want;
  } cases[] = {
      {"*.v1", "a.V1", true},
      {"*.v1", "a.v10", false},
      {"chan???.v2", "CHAN033.v2", true},
      {"chan???.v2", "chan33.v2", false},
      {"*.*", "noext", true},
      {"*", "", true},
      {"a*b", "a*xb", true},
      {"*x", "*ab x", true},
      {"?", "", false},
      {"dir_fil$.??", "DIR_FIL$.14", true},
      {"*.v2;touch", "a.v2", false},
      // A name that begins with "." is taken only by a pattern that begins with one.
      {"*", ".hidden.v2", false},
      {"*.*", ".hidden", false},
      {"?hidden", ".hidden", false},
      {".*", ".hidden", true},
      {".H*.V2", ".hidden.v2", true},
      {"*.v2", "a.hidden.v2", true},
  };
  for (const auto& c : cases) EXPECT_EQ(wild_match(c.pattern, c.name), c.want) << c.pattern << " " << c.name;
}

TEST(DosNamesLong, PathsOfAnyLengthAndWithBlanksAreTakenWhole) {
  FakeRun f;
  const std::string deep = "Station Data/" + std::string(120, 'd') + "/2012";
  // The path is 150 characters long, and its neighbour lacks just the final 2, so losing even one
  // character would read "shorter".
  f.disk.put(deep + "/ce 89146.v2", "deep\n");
  f.disk.put(deep + "/ce 89146.v", "shorter\n");
  FileLayer& files = f->files;
  for (const std::string& name : {deep + "/ce 89146.v2", "station data/" + std::string(120, 'D') + "/2012/CE 89146.V2"})
    EXPECT_EQ(first_line(files, name), "deep") << name;
  EXPECT_EQ(first_line(files, deep + "/ce 89146.v"), "shorter");
  // Cut by one character, this name would find the .v2 file.
  EXPECT_FALSE(files.exists(deep + "/ce 89146.v22"));
}
