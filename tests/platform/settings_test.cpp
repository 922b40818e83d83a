#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/dos/dos_names.h"
#include "platform/settings.h"
#include "support/memory_disk.h"

using namespace tessaron;

namespace {

Settings from(const char* name, const char* value) { return read_settings({{name, value}}); }

}  // namespace

// Only a whole number from 1 up sets the threads; anything else leaves them to the cores (0).
TEST(Settings, ThreadsFromTheEnvironment) {
  EXPECT_EQ(read_settings({}).threads, 0u);
  struct Case {
    const char* value;
    unsigned threads;
  } cases[] = {{"1", 1}, {"8", 8}, {"64", 64}, {"0", 0}, {"", 0}, {"-3", 0}, {"four", 0}, {"4x", 0}, {" 4", 0}};
  for (const Case& c : cases) EXPECT_EQ(from("TESSARON_THREADS", c.value).threads, c.threads) << '"' << c.value << '"';
}

// Only the value 1 makes the exit status tell of the marker: batch jobs that set it to 0, to
// nothing or to a word keep the status 0 they were written for.
TEST(Settings, ExitStatusMirrorsTheMarkerOnlyForOne) {
  EXPECT_FALSE(read_settings({}).exit_status_mirrors_marker);
  struct Case {
    const char* value;
    bool mirrors;
  } cases[] = {{"1", true}, {"", false}, {"0", false}, {"yes", false}, {"true", false}, {"1 ", false}, {"01", false}};
  for (const Case& c : cases)
    EXPECT_EQ(from("TESSARON_EXIT_STATUS", c.value).exit_status_mirrors_marker, c.mirrors) << '"' << c.value << '"';
}

// A drive is set by the variable of its upper-case letter, and a DOS name of either case finds
// it; an empty setting, or none, stands for the root.
TEST(Settings, DriveMappingsReachTheNames) {
  const Settings s = read_settings({{"TESSARON_DRIVE_C", "/drive"},
                                    {"TESSARON_DRIVE_D", ""},
                                    {"TESSARON_DRIVE_e", "/lower"},
                                    {"TESSARON_DRIVE_FG", "/two"},
                                    {"TESSARON_DRIVE_", "/none"},
                                    {"TESSARON_THREADS", "2"}});
  EXPECT_EQ(s.drives, (Drives{{'C', "/drive"}, {'D', ""}}));
  MemoryDisk disk;
  DosNames names(disk, disk, s.drives);
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {{"c:\\data\\a.v1", "/drive/data/a.v1"},
               {"C:a.v1", "/drive/a.v1"},
               {"d:\\a.v1", "/a.v1"},
               {"e:\\a.v1", "/a.v1"},
               {"f:/a.v1", "/a.v1"},
               {"data\\a.v1", "data/a.v1"}};
  for (const Case& c : cases) EXPECT_EQ(names.written(c.dos), c.host) << c.dos;
}
