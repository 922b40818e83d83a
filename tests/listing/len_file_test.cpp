#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listing/len_file.h"
#include "platform/text/fields.h"
#include "platform/text/text.h"
#include "support/fake_run.h"

using namespace tessaron;
using tessaron::testing::FakeRun;
using Lines = std::vector<std::string>;

namespace {

struct LenRun {
  FakeRun f;
  tessaron::Run& r = *f;
  std::int32_t len(std::string_view name, std::int32_t ktest = 0) {
    return len_file(r, fixed(name, 24), r.runner, ktest);
  }
  std::string listing() const { return "dir_len$." + zero_field(r.len_file.lu, 2); }
  // Has the runner write `content` as the listing instead of the interpreter.
  void listing_holds(const std::string& content) {
    r.runner = [this, content](std::string_view c) {
      if (c.rfind("dir ", 0) == 0) f.disk.put(listing(), content);
      if (c.rfind("del ", 0) == 0) f.disk.remove(std::string(trimmed(c.substr(4))));
      return 0;
    };
  }
};

// A listing as the interpreter writes it, with the given sixth line.
std::string listing_with(const std::string& entry) {
  return "\n Volume in drive C is TESSARON\n Volume Serial Number is 0000-0000\n Directory of .\n\n" + entry +
         "\n        1 file(s)              5 bytes\n";
}

}  // namespace

TEST(LenFile, SizeOfTheListedFile) {
  struct Case {
    const char* path;  // where the file lies on the disk
    std::string content;
    const char* name;  // as the caller gives it
    std::int32_t size;
  };
  for (const Case& c : {Case{"mesg2log.err", "", "mesg2log.err", 0},
                        Case{"WORK/MESG2LOG.ERR", std::string(123, 'x'), "C:\\WORK\\MESG2LOG.ERR", 123},
                        Case{"WORK/MESG2LOG.ERR", std::string(123, 'x'), "work/mesg2log.err", 123},
                        Case{"README", "hello", "readme", 5}}) {
    SCOPED_TRACE(c.name);
    LenRun t;
    t.f.disk.put(c.path, c.content);
    EXPECT_EQ(t.len(c.name), c.size);
  }
}

TEST(LenFile, ListingIsDeletedUpToTraceLevelOneAndKeptFromTwo) {
  for (std::int32_t ktest : {0, 1, 2}) {
    SCOPED_TRACE(ktest);
    LenRun t;
    t.f.disk.put("mesg2log.err", "");
    EXPECT_EQ(t.len("mesg2log.err", ktest), 0);
    EXPECT_EQ(t.f.disk.has(t.listing()), ktest >= 2);
    EXPECT_EQ(t.f.shown_text("6th Line: "), ktest >= 2);
    EXPECT_EQ(t.f.shown_text("<<Leaving, len_file=          0"), ktest >= 1);
  }
}

TEST(LenFile, UnusableListings) {
  struct Case {
    const char* what;
    std::string listing;  // "-" for none at all
    std::int32_t result;
    Lines messages;
  };
  const std::string five_lines = "\n Volume\n Serial\n Directory of .\n\n";
  for (const Case& c :
       {Case{"another file",
             listing_with("OTHER    ERR         5 03-14-97   9:05a"),
             -2,
             {"File not found, len_file: mesg2log.err", "Input and Dir filenames: mesg2log.err, other.err"}},
        Case{"five lines", five_lines, -5, {"Err reading DIR file;len_file"}},
        Case{"bad size", listing_with("MESG2LOG ERR       5x5 03-14-97   9:05a"), -5, {}},
        Case{"signed size", listing_with("MESG2LOG ERR        -5 03-14-97   9:05a"), -5, {}},
        Case{"a listing that cannot be opened", "-", -10, {"In len_file, err opening DIR file"}}}) {
    SCOPED_TRACE(c.what);
    LenRun t;
    if (c.listing == "-") {
      t.r.runner = [&t](std::string_view cmd) {
        if (cmd.rfind("dir ", 0) == 0) t.f.disk.mkdir(t.listing());
        return 0;
      };
    } else {
      t.listing_holds(c.listing);
    }
    EXPECT_EQ(t.len("mesg2log.err"), c.result);
    for (const std::string& m : c.messages) EXPECT_TRUE(t.f.shown_text(m)) << m;
  }
}

TEST(LenFile, AListingThatIsNotWrittenAfreshEndsTheRun) {
  // A listing file left behind says that an empty mesg2log.err is empty, whatever it holds now.
  const std::string stale = listing_with("MESG2LOG ERR         0 03-14-97   9:05a");
  struct Case {
    const char* what;
    bool removable;    // the old listing goes when it is deleted
    bool written;      // the command writes a new listing
    std::string stop;  // the log line that ends the run; empty: the new listing gives the size
  };
  for (const Case& c :
       {Case{"no new listing", true, false, "In len_file, Stop: DIR file dir_len$.14 not written"},
        Case{"an old one that stays", false, false, "In len_file, Stop: old DIR file dir_len$.14 cannot be replaced"},
        Case{"an old one replaced", true, true, ""}}) {
    SCOPED_TRACE(c.what);
    LenRun t;
    t.f.disk.put("mesg2log.err", "a line\n");
    t.f.disk.put("dir_len$.14", stale);
    Lines commands;
    t.r.runner = [&](std::string_view cmd) {
      commands.emplace_back(cmd);
      if (cmd.rfind("del ", 0) == 0 && c.removable) t.f.disk.remove(std::string(trimmed(cmd.substr(4))));
      if (cmd.rfind("dir ", 0) == 0 && c.written)
        t.f.disk.put(t.listing(), listing_with("MESG2LOG ERR         7 03-14-97   9:05a"));
      return 0;
    };
    if (c.stop.empty()) {
      EXPECT_EQ(t.len("mesg2log.err"), 7);
    } else {
      tessaron::testing::stop_text([&] { t.len("mesg2log.err"); });
      EXPECT_TRUE(t.f.shown_text(c.stop));
    }
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "del dir_len$.14");
  }
}
