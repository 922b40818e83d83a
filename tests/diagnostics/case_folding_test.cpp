/*
 * Folds each sample string in place with lower_case and with lower_case_fn, holding both to the
 * same expected text.
 */
#include "diagnostics/case_folding.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaron {
namespace {

TEST(CaseFolding, FoldsOnlyAsciiCapitalsUpToTheLastNonBlank) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"CHAN033_X", "chan033_x"},
      {"already lower", "already lower"},
      {"Two WORDS  ", "two words  "},
      {"    ", "    "},
      {"", ""},
      {"\xC9t\xC9 @[`{Z", "\xC9t\xC9 @[`{z"},  // accented capitals (codes from 128 on) and the neighbours of A-Z
  };
  for (const Case& c : cases) {
    std::string t = c.in;
    lower_case(t);
    EXPECT_EQ(t, c.out) << c.in;
    // Starts again from the unfolded input: t is already folded, so reusing it would pass even if
    // lower_case_fn changed nothing.
    std::string u = c.in;
    EXPECT_EQ(lower_case_fn(u), 0) << c.in;
    EXPECT_EQ(u, c.out) << c.in;
  }
}

}  // namespace
}  // namespace tessaron
