// ctest labels: split hardening process
// Runs under the limits a shell's ulimit sets: a small address space, which leaves room for few
// threads, and few descriptors, which leave few files open at once. The split completes as it
// does without them: fewer workers, fewer channel files ahead of their turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hardening/child.h"
#include "hardening/record_files.h"
#include "support/scratch_dir.h"

using namespace tessaron::hardening;
using tessaron::testing::ScratchDir;

namespace {

constexpr int kChannels = 400, kData = 100;

TEST(ProcessLimits, ASplitOnWorkersCompletesUnderLowLimits) {
  struct Case {
    std::string what;
    long long address_space;
    long long open_files;
  };
  std::vector<Case> cases = {{"20 descriptors", -1, 20}, {"12 descriptors", -1, 12}};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer's shadow memory takes more address space than any of these.)
  for (const long long mb : {50, 30, 20, 12})
    cases.push_back({std::to_string(mb) + " MB of address space", mb << 20, -1});
#endif
  std::string record;
  for (int c = 1; c <= kChannels; ++c) record += joined(block_lines(c, kData));
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "c400.v2", record);
    ChildPlan p = tessaron_in(d, {"c400.v2"});
    p.env["TESSARON_THREADS"] = "8";
    p.address_space = cases[k].address_space;
    p.open_files = cases[k].open_files;
    plans.push_back(p);
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(cases[k].what + ":\n" + results[k].out);
    EXPECT_EQ(results[k].status, 0);
    EXPECT_EQ(results[k].signal, 0);
    EXPECT_FALSE(fs::exists(d / "SplitWas.bad"));
    expect_clear_end(results[k].lines(), d);
    EXPECT_EQ(channel_files_in(d).size(), static_cast<std::size_t>(kChannels));
    for (int c = 1; c <= kChannels; ++c) {
      char name[16];
      std::snprintf(name, sizeof name, "chan%03d.v2", c);
      ASSERT_EQ(slurp(d / name), channel_file_of(block_lines(c, kData))) << name;
    }
  }
}

}  // namespace
