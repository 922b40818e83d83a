// ctest labels: threads
#include "platform/system/dir_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tessaron {
namespace {

using testing::ScratchDir;

// Keeps the parts it is handed, from whichever thread, and the names they hold.
class KeptParts : public NameSink {
 public:
  void parts(unsigned n) override {
    std::lock_guard<std::mutex> hold(mu_);
    texts_.assign(n, std::string());
    came_.assign(n, 0);
  }
  void part(unsigned k, std::string text) override {
    std::lock_guard<std::mutex> hold(mu_);
    ASSERT_LT(k, texts_.size());
    texts_[k] = std::move(text);
    ++came_[k];
  }
  // Every name of every part, in name order; each part must have come once.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < texts_.size(); ++k) {
      EXPECT_EQ(came_[k], 1) << "part " << k;
      const std::string& t = texts_[k];
      for (std::size_t at = 0; at < t.size();) {
        const std::size_t end = t.find('\0', at);
        EXPECT_NE(end, std::string::npos) << "every name ends in a NUL";
        if (end == std::string::npos) break;
        out.push_back(t.substr(at, end - at));
        at = end + 1;
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> texts_;
  std::vector<int> came_;
};

// A directory large enough to be read in parts where the file system allows it (ext4 indexes
// it): every thread count gives every name once, whatever its length or letter case.
TEST(DirNames, LargeDirectoryGivesEachNameOnceOnAnyNumberOfThreads) {
  ScratchDir scratch;
  std::vector<std::string> made;
  for (int i = 0; i < 6000; ++i) {
    std::string n =
        (i % 3 == 0 ? "CHAN" : "other") + std::to_string(i) + (i % 7 == 0 ? std::string(60, 'x') : "") + ".v2";
    std::ofstream(n) << "x";
    made.push_back(n);
  }
  std::sort(made.begin(), made.end());
  for (const unsigned threads : {1u, 2u, 3u, 4u, 8u, 12u}) {
    SCOPED_TRACE(threads);
    KeptParts got;
    ASSERT_EQ(read_dir_names(".", threads, got), 0);
    EXPECT_EQ(got.names(), made);
  }
}

TEST(DirNames, SmallMissingAndNonDirectories) {
  ScratchDir scratch;
  std::ofstream("a.v2") << "x";
  std::ofstream("B.V2") << "x";
  KeptParts got;
  ASSERT_EQ(read_dir_names("", 4, got), 0);
  EXPECT_EQ(got.names(), (std::vector<std::string>{"B.V2", "a.v2"}));
  EXPECT_EQ(read_dir_names("gone", 4, got), ENOENT);
  EXPECT_EQ(read_dir_names("a.v2", 4, got), ENOTDIR);
}

}  // namespace
}  // namespace tessaron
