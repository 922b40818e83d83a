// A file examined and then removed: it goes only while it is still the file examined, on the
// real disk in a scratch directory and on the in-memory disk alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "files/remove_examined.h"
#include "platform/system/real_disk.h"
#include "support/memory_disk.h"
#include "support/scratch_dir.h"

namespace tessaron {
namespace {

namespace fs = std::filesystem;

// What another process does between the examination and the removal.
enum class Meanwhile { Nothing, Appends, Replaces, Links, Removes };

void append(Disk& disk, const std::string& path, const std::string& text) {
  Outcome err;
  std::unique_ptr<WriteStream> w = disk.open_write(path, true, err);
  ASSERT_TRUE(w) << err.number();
  EXPECT_EQ(w->write(text.data(), text.size()), Outcome::Ok);
  EXPECT_EQ(w->close(), Outcome::Ok);
}

// Puts the file "log" on the disk, examines it, lets the other process act, and removes it.
// Returns whether it was removed; what the disk holds at "log" afterwards is left for the caller.
// link gives the file "log" a further name.
bool examine_then_remove(Disk& disk, Meanwhile m, const std::function<void(const std::string&)>& link) {
  append(disk, "log", "At 09:05:07 03/14/97, dos:[echo]\n");
  const FileId seen = disk.file_id("log");
  EXPECT_TRUE(seen.exists && seen.regular && !seen.linked());
  switch (m) {
    case Meanwhile::Nothing:
      break;
    case Meanwhile::Appends:
      append(disk, "log", "theirs\n");
      break;
    case Meanwhile::Replaces:
      // The examined file lives on under another name, so the new one cannot take its number.
      link("held");
      disk.remove("log");
      append(disk, "log", "At 09:05:07 03/14/97, dos:[echo]\n");
      break;
    case Meanwhile::Links:
      link("archive");
      break;
    case Meanwhile::Removes:
      disk.remove("log");
      break;
  }
  return remove_examined(disk, "log", seen);
}

TEST(RemoveExamined, RemovesOnlyTheFileAsItWasExamined) {
  struct Case {
    const char* what;
    Meanwhile m;
    bool removed;
  } cases[] = {
      {"nothing changed", Meanwhile::Nothing, true},
      {"a line was added", Meanwhile::Appends, false},
      {"another file took the name", Meanwhile::Replaces, false},
      {"the file was given another name", Meanwhile::Links, false},
      {"the file is gone", Meanwhile::Removes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("the real disk");
      testing::ScratchDir dir;
      RealDisk disk;
      EXPECT_EQ(examine_then_remove(disk, c.m, [](const std::string& to) { fs::create_hard_link("log", to); }),
                c.removed);
      EXPECT_EQ(fs::exists("log"), !c.removed && c.m != Meanwhile::Removes);
    }
    {
      SCOPED_TRACE("the memory disk");
      MemoryDisk disk;
      EXPECT_EQ(examine_then_remove(disk, c.m, [&](const std::string& to) { disk.link("log", to); }), c.removed);
      EXPECT_EQ(disk.has("log"), !c.removed && c.m != Meanwhile::Removes);
    }
  }
}

}  // namespace
}  // namespace tessaron
