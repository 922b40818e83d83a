// Runs a built program in the working directory with the given words and no keyboard, and
// gives back its exit status and what it wrote to standard output and standard error, through
// the child launcher and its time limit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/child.h"

namespace tessaron::testing {

using Ran = ChildResult;

namespace detail {
inline ChildPlan binary_plan(const std::string& program, const std::vector<std::string>& words,
                             const std::map<std::string, std::string>& env, const std::string& argv0) {
  ChildPlan plan;
  plan.path = program;
  plan.argv = {argv0.empty() ? program : argv0};
  plan.argv.insert(plan.argv.end(), words.begin(), words.end());
  plan.env = env;
  return plan;
}
}  // namespace detail

// argv0, when given, is the name the program is told it was started by.
inline Ran run_binary(const std::string& program, const std::vector<std::string>& words,
                      const std::map<std::string, std::string>& env = {}, const std::string& argv0 = "") {
  return run_child(detail::binary_plan(program, words, env, argv0));
}

// As run_binary, with standard error kept apart in err: for output that must stay clean of
// diagnostics, such as rows that a script reads.
inline Ran run_binary_apart(const std::string& program, const std::vector<std::string>& words) {
  ChildPlan plan = detail::binary_plan(program, words, {}, "");
  plan.err_apart = true;
  return run_child(plan);
}

}  // namespace tessaron::testing
