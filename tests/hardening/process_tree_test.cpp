// ctest labels: split hardening process
// The program starts no process of its own: every command it runs is carried out inside it, so
// no text in a pattern can run anything. Watched with strace, a run shows no process made and no
// program started after the program itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "hardening/child.h"
#include "hardening/record_files.h"
#include "support/scratch_dir.h"

#ifdef TESSARON_BIN

using namespace tessaron::hardening;
using tessaron::testing::ScratchDir;

namespace {

std::string strace_path() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t i = 0; i <= dirs.size();) {
    std::size_t j = dirs.find(':', i);
    if (j == std::string::npos) j = dirs.size();
    std::string p = dirs.substr(i, j - i) + "/strace";
    if (j > i && ::access(p.c_str(), X_OK) == 0) return p;
    i = j + 1;
  }
  return "";
}

// The program run under strace, which writes the process calls of it and of every process it
// makes into trace. Leak checking of a sanitizer build is turned off: it cannot work under a
// tracer.
ChildPlan traced(const std::string& strace, const fs::path& dir, const std::vector<std::string>& words) {
  ChildPlan s = tessaron_in(dir, words);
  s.argv.insert(s.argv.begin(), {strace, "-f", "-e", "trace=process", "-o", (dir / "trace").string()});
  s.env["ASAN_OPTIONS"] = "detect_leaks=0";
  return s;
}

// The calls in a trace that make a process or start a program, in order.
std::vector<std::string> process_calls(const std::string& trace) {
  static const std::regex call(R"(\b(clone3?|v?fork|execveat|execve)\()");
  std::vector<std::string> out;
  for (const std::string& line : lines_of(trace)) {
    std::smatch m;
    // A thread of the run's own (a clone that shares the process) starts nothing.
    if (std::regex_search(line, m, call) && line.find("CLONE_THREAD") == std::string::npos) out.push_back(m[1]);
  }
  return out;
}

}  // namespace

TEST(ProcessTree, AWildcardRunStartsNoProcess) {
  const std::string strace = strace_path();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  ScratchDir dir;
  write("a.v2", station({1, 2}));
  write("b.v2", station({3}));
  write("c.v2", station({4, 5}));
  const ChildResult r = run_child(traced(strace, dir.path(), {"*.v2", "ktest=2"}));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string trace = slurp("trace");
  if (trace.find("execve(") == std::string::npos) GTEST_SKIP() << "strace cannot trace here: " << r.out;
  EXPECT_EQ(process_calls(trace), std::vector<std::string>{"execve"}) << trace;
  EXPECT_NE(trace.find("execve(\"" + std::string(TESSARON_BIN) + "\""), std::string::npos) << trace;
  // The run did its work: every channel split and dated, the marker gone.
  EXPECT_EQ(channel_files_in(dir.path()),
            (std::set<std::string>{"chan001.v2", "chan002.v2", "chan003.v2", "chan004.v2", "chan005.v2"}));
  EXPECT_FALSE(fs::exists("SplitWas.bad"));
  EXPECT_FALSE(has_line_starting(lines_of(slurp("Tessaron.log")), "Note: FD.exe not available"));
}

TEST(ProcessTree, ShellSyntaxInAPatternRunsNothing) {
  const std::string strace = strace_path();
  struct Case {
    std::string word;   // one command word
    std::string shown;  // a screen line of the run
  } cases[] = {
      {"*.v2;touch x", "No files to join, stop"},
      {"$(touch x)", "Stop, file not found: $(touch x)"},
      {"`touch x`", "Stop, file not found: `touch x`"},
      {"*.v2|touch x", "ERROR in get_filenames: < > or | in filename pattern; stop"},
      {"*.v2 && touch x", "No files to join, stop"},  // one pattern, blanks and all
      {"*.v2 >x", "ERROR in get_filenames: < > or | in filename pattern; stop"},
      // Redirected, the listing would replace a file of the user's.
      {"*.v2>keep.txt", "ERROR in get_filenames: < > or | in filename pattern; stop"},
  };
  const std::string record = station({1});
  ScratchDir dir;
  std::vector<ChildPlan> plans;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const fs::path d = case_dir(dir.path(), k);
    write(d / "a.v2", record);
    write(d / "keep.txt", "the user's own file\n");
    plans.push_back(strace.empty() ? tessaron_in(d, {cases[k].word}) : traced(strace, d, {cases[k].word}));
  }
  const std::vector<ChildResult> results = run_children(plans);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const fs::path d = dir.path() / std::to_string(k);
    SCOPED_TRACE(c.word + ":\n" + results[k].out);
    EXPECT_EQ(results[k].status, 0);
    EXPECT_TRUE(has_line(results[k].lines(), c.shown));
    expect_clear_end(results[k].lines(), d);
    EXPECT_FALSE(fs::exists(d / "x"));
    EXPECT_FALSE(fs::exists(d / "touch"));
    EXPECT_EQ(slurp(d / "keep.txt"), "the user's own file\n");
    EXPECT_EQ(slurp(d / "a.v2"), record);
    if (!strace.empty()) {
      const std::string trace = slurp(d / "trace");
      // An empty trace means strace cannot trace here; the files above still tell.
      if (trace.find("execve(") != std::string::npos) {
        EXPECT_EQ(process_calls(trace), std::vector<std::string>{"execve"});
      }
    }
  }
}

#endif  // TESSARON_BIN
