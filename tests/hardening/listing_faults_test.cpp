// ctest labels: split hardening process
// List files that are not the listing the run asked for: one left by an earlier run that the run
// may not replace, and one that cannot be read. Either would be read as the answer (the wrong
// record files split, a log file that is not empty deleted); the run stops instead, with its
// words in the report and the marker kept, and leaves the user's files as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "hardening/child.h"
#include "hardening/in_process.h"
#include "hardening/record_files.h"
#include "platform/system/real_disk.h"
#include "support/scratch_dir.h"

using namespace tessaron::hardening;
using tessaron::testing::ScratchDir;
using tessaron::testing::tail_of;

#ifdef TESSARON_BIN

TEST(ListingFaults, OldListFilesThatCannotBeReplaced) {
  // The directory takes no new file and lets nothing be removed; the run's marker, report and
  // log file are there from before and may be written. Root may do anything, so as root the
  // program runs with a plain user's rights.
  const bool root = ::geteuid() == 0;
  struct Case {
    std::vector<std::string> words;
    std::string old_name, old_content;  // the list file left behind
    std::vector<std::string> screen;    // the lines the screen ends with
    std::vector<std::string> report;    // the lines the report ends with
  } cases[] = {
      // The wildcard listing: the old list names a file that the pattern does not match now.
      {{"*.v2"},
       "dir_fil$.15",
       "old.v2\n",
       {"In get_filenames, Stop: old DIR file dir_fil$.15 cannot be replaced", "*Terminating*", " "},
       {"In get_filenames, Stop: old DIR file dir_fil$.15 cannot be replaced", "*Terminating*"}},
  };
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "old.v2", station({1}));
    write(d / "SplitWas.bad", "Marker file.\n");
    write(d / "Tessaron.log", "an older report\n");
    write(d / "mesg2log.err", "a line\n");
    for (const auto& e : fs::directory_iterator(d)) fs::permissions(e.path(), fs::perms(0666));
    write(d / cases[k].old_name, cases[k].old_content);
    fs::permissions(d / cases[k].old_name, fs::perms(0444));
    plans.push_back(tessaron_in(d, cases[k].words));
  }
  const std::vector<ChildResult> results = run_in_read_only_dirs(plans, root);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(c.old_name + ":\n" + results[k].out);
    if (results[k].status == 125) GTEST_SKIP() << "a plain user's rights cannot be taken here";
    EXPECT_EQ(results[k].status, 0);
    EXPECT_EQ(tail_of(results[k].lines(), c.screen.size()), c.screen);
    EXPECT_EQ(tail_of(lines_of(slurp(d / "Tessaron.log")), c.report.size()), c.report);
    EXPECT_TRUE(fs::exists(d / "SplitWas.bad"));
    EXPECT_TRUE(channel_files_in(d).empty());
    EXPECT_EQ(slurp(d / c.old_name), c.old_content);
    EXPECT_EQ(slurp(d / "old.v2"), station({1}));
    EXPECT_EQ(slurp(d / "mesg2log.err").rfind("a line\n", 0), 0u);
  }
}

TEST(ListingFaults, AnOldFileLengthListingThatCannotBeReplaced) {
  // The length of the log file the run made is listed at its end. In a directory where anyone
  // may make files but only their owner remove them (as /tmp), an old listing of another user's
  // stands in the way of the new one; it is never read as the answer. Only root can make files
  // of another user's for the program, which runs with a plain user's rights.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's files";
  const std::string old_listing =
      "\n Volume in drive C is TESSARON\n Volume Serial Number is 0000-0000\n"
      " Directory of .\n\nMESG2LOG ERR         0 03-14-97   9:05a\n";
  ScratchDir dir;
  write("a.v2", station({1}));
  // Whichever unit the listing takes, its old listing is there.
  for (int unit = 14; unit <= 50; ++unit) {
    const std::string name = "dir_len$." + std::to_string(unit);
    write(name, old_listing);
    fs::permissions(name, fs::perms(0444));
  }
  fs::permissions(dir.path(), fs::perms(01777));
  ChildPlan s = tessaron_in(dir.path(), {"*.v2"});
  s.as_nobody = true;
  const ChildResult r = run_child(s);
  fs::permissions(dir.path(), fs::perms(0755));
  if (r.status == 125) GTEST_SKIP() << "a plain user's rights cannot be taken here";
  SCOPED_TRACE(r.out);
  const std::vector<std::string> screen = tail_of(r.lines(), 3);
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_EQ(screen[0].rfind("In len_file, Stop: old DIR file dir_len$.", 0), 0u);
  EXPECT_TRUE(screen[0].ends_with(" cannot be replaced"));
  EXPECT_EQ(std::vector<std::string>(screen.begin() + 1, screen.end()),
            (std::vector<std::string>{"Stopping..", "Stop - Program terminated."}));
  EXPECT_EQ(tail_of(lines_of(slurp("Tessaron.log")), 2), (std::vector<std::string>{screen[0], "Stopping.."}));
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
  EXPECT_TRUE(fs::exists("mesg2log.err"));
  EXPECT_EQ(slurp("dir_len$.20"), old_listing);
}

#endif  // TESSARON_BIN

namespace {

// The real disk, on which a list file opens but cannot be read.
class UnreadableListDisk : public tessaron::RealDisk {
 public:
  std::unique_ptr<tessaron::ReadStream> open_read(const std::string& path, tessaron::Outcome& err) override {
    auto in = RealDisk::open_read(path, err);
    if (!in || path.find("dir_fil$.") == std::string::npos) return in;
    struct Failing : tessaron::ReadStream {
      tessaron::Outcome read(char*, std::size_t, std::size_t& got) override {
        got = 0;
        return tessaron::Outcome::Other;  // an I/O error
      }
    };
    return std::make_unique<Failing>();
  }
};

}  // namespace

TEST(ListingFaults, ListFileThatCannotBeRead) {
  ScratchDir dir;
  write("a.v2", station({1}));
  write("b.v2", station({2}));
  UnreadableListDisk disk;
  const std::vector<std::string> screen = run_in_process({"*.v2"}, disk);
  const std::vector<std::string> tail = {"In get_filenames, DIR file read err", "Stopping.."};
  EXPECT_EQ(tail_of(screen, 3), (std::vector<std::string>{tail[0], tail[1], "Stop - Program terminated."}));
  EXPECT_EQ(tail_of(lines_of(slurp("Tessaron.log")), 2), tail);
  EXPECT_TRUE(fs::exists("SplitWas.bad"));
  EXPECT_TRUE(channel_files_in(dir.path()).empty());
}
