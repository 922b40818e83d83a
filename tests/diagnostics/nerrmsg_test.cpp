#include "diagnostics/nerrmsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/file_layer.h"
#include "platform/text/fields.h"
#include "support/fake_run.h"

namespace tessaron {
namespace {

using testing::designate_report;
using testing::FakeRun;
using testing::stop_text;
using Lines = std::vector<std::string>;

constexpr const char* kNote50 = "(Reached max no. of error msgs to print ( 50); will stop printing them.)";
constexpr const char* kAbort = "*nerrmsg: Max number errs exceeded; Terminate";

// A run whose report Tessaron.log is open on unit 20 and designated to the router.
struct Reported : FakeRun {
  Reported() { designate_report(run); }
  Lines report() {
    run.files.close(20);
    return testing::lines_of(disk.content("Tessaron.log"));
  }
};

TEST(NerrmsgCounting, NonFatalErrorsArePrintedAndCounted) {
  for (std::int32_t w : {1, 3, 5, 9}) {
    Reported f;
    EXPECT_EQ(nerrmsg(*f, "*first  ", w), 1) << w;
    EXPECT_EQ(nerrmsg(*f, "second", w), 2) << w;
    EXPECT_EQ(f.con.lines, Lines({"*first", "second"})) << w;
    EXPECT_EQ(f.report(), Lines({"*first", "second"})) << w;
  }
}

TEST(NerrmsgCounting, DefaultPrintAndAbortLimits) {
  Reported f;
  tessaron::Run& r = *f;
  for (std::int32_t k = 1; k <= 50; ++k) ASSERT_EQ(nerrmsg(r, "e" + std::to_string(k), 1), k);
  EXPECT_EQ(nerrmsg(r, "e51", 1), 51);  // finds 50 counted: still printed, then the note
  Lines shown(f.con.lines.end() - 2, f.con.lines.end());
  EXPECT_EQ(shown, Lines({"e51", kNote50}));
  const std::size_t before = f.con.lines.size();
  for (std::int32_t k = 52; k <= 100; ++k) ASSERT_EQ(nerrmsg(r, "later", 1), k);
  EXPECT_EQ(f.con.lines.size(), before);
  EXPECT_EQ(stop_text([&] { nerrmsg(r, "e101", 1); }), " ");
  EXPECT_EQ(f.con.lines.size(), before + 1);
  EXPECT_EQ(f.con.lines.back(), kAbort);
  EXPECT_EQ(f.report().back(), kAbort);
}

TEST(NerrmsgCounting, FatalErrorIsPrintedPastThePrintLimitAndEndsTheRun) {
  Reported f;
  tessaron::Run& r = *f;
  for (int k = 0; k < 60; ++k) nerrmsg(r, "quiet", 4);  // counted only, no note at 50
  EXPECT_TRUE(f.con.lines.empty());
  EXPECT_EQ(stop_text([&] { nerrmsg(r, "*boom", 2); }), " ");
  EXPECT_EQ(f.con.lines, Lines({"*boom", "*Terminating*"}));
  EXPECT_EQ(f.report(), Lines({"*boom", "*Terminating*"}));
  EXPECT_EQ(nerrmsg(r, "", 0), 61);
}

TEST(NerrmsgCounting, QueriesReturnTheCountsByFirstCharacter) {
  FakeRun f;
  tessaron::Run& r = *f;
  for (const char* t : {"*a", "a*b", "ab*", "abc*", "#1", "*#", "  #", "/*x"}) nerrmsg(r, t, 4);
  EXPECT_TRUE(f.con.lines.empty());
  struct Case {
    std::string text;
    std::int32_t want;
  } cases[] = {{"*", 5}, {"*anything", 5}, {"#", 3}, {"x", 8}, {"", 8}, {" *", 8}};
  for (const Case& c : cases) EXPECT_EQ(nerrmsg(r, c.text, 0), c.want) << c.text;
  EXPECT_TRUE(f.con.lines.empty());
}

TEST(NerrmsgInit, LimitsAndCallerNameByPosition) {
  struct Case {
    std::string text;
    std::int32_t print, abort;
    bool abort_on;
    std::string appendix;
  } cases[] = {
      {"Reader /errors 1 till 20/ abort: 30", 20, 30, true, " (Reader)"},
      {"Reader /errors 1 till 20/ stop Never", 20, 100, false, " (Reader)"},
      {"/till 2.5/ abort: -3.5", 3, -4, true, ""},
      {"x  /till  1 2 / abort: 7.49", 12, 7, true, " (x)"},
      {"x/till 5/ abort: 12345678901", 5, 1234567890, true, " (x)"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ/till 5/ abort: 9", 5, 9, true, " (ABCDEFGHIJKLMNOPQR"},
  };
  for (const Case& c : cases) {
    Reported f;
    tessaron::Run& r = *f;
    nerrmsg(r, "e", 4);
    EXPECT_EQ(nerrmsg(r, c.text, -1), 0) << c.text;
    EXPECT_EQ(r.nerrmsg.nPrint, c.print) << c.text;
    EXPECT_EQ(r.nerrmsg.nAbort, c.abort) << c.text;
    EXPECT_EQ(r.nerrmsg.abort_on, c.abort_on) << c.text;
    EXPECT_EQ(r.nerrmsg.appendix, c.appendix) << c.text;
    EXPECT_EQ(nerrmsg(r, "", 0), 0) << c.text;  // the counts start again
    EXPECT_TRUE(f.con.lines.empty()) << c.text;
    EXPECT_TRUE(f.report().empty()) << c.text;
  }
}

TEST(NerrmsgInit, BadTextFallsBackTo50And100) {
  struct Case {
    std::string text, appendix;
  } cases[] = {
      {"Reader /errors 1 upto 20/ abort: 30", " (Reader)"},  // no "till"
      {"no slashes till 5", ""},
      {"A/till 5", " (A)"},
      {"till 5 A/x/ abort: 30", " (till 5 A)"},  // "till" before the first slash
      {"A// abort: 30", " (A)"},
      {"A/till five/ abort: 30", " (A)"},
      {"A/till  / abort: 30", " (A)"},  // a limit with no digit in it
      {"A/till 5/", " (A)"},
      {"A/till 5/ abort: 3x", " (A)"},
      {"A/till 5/ abort: 3.4.5", " (A)"},
  };
  for (const Case& c : cases) {
    Reported f;
    tessaron::Run& r = *f;
    nerrmsg(r, "P/till 5/ abort: 9", -1);
    nerrmsg(r, c.text, -1);
    EXPECT_EQ(r.nerrmsg.nPrint, 50) << c.text;
    EXPECT_EQ(r.nerrmsg.nAbort, 100) << c.text;
    EXPECT_EQ(r.nerrmsg.appendix, c.appendix) << c.text;
    EXPECT_EQ(f.con.lines, Lines{c.text});
    EXPECT_EQ(f.report(), Lines({"*Error initializing \"nerrmsg\"; use 50,100", c.text}));
  }
}

TEST(NerrmsgInit, NeverStaysInForce) {
  FakeRun f;
  tessaron::Run& r = *f;
  nerrmsg(r, "R/till 5/ stop Never", -1);
  for (std::int32_t k = 1; k <= 150; ++k) ASSERT_EQ(nerrmsg(r, "e", 1), k);
  nerrmsg(r, "R/till 5/ abort: 3", -1);
  nerrmsg(r, "R/bad", -1);
  for (std::int32_t k = 1; k <= 10; ++k) ASSERT_EQ(nerrmsg(r, "e", 1), k);
}

TEST(NerrmsgInit, TraceLineBelowMinusOne) {
  FakeRun f;
  nerrmsg(*f, "R/till 20/ abort: 30", -2);
  EXPECT_EQ(f.con.lines, Lines{">>In nerrmsg: nPrint,nAbort=" + right_field(20, 11) + " " + right_field(30, 11)});
}

TEST(NerrmsgPrinting, CallerNameSlashAndLength) {
  const std::string t200 = std::string(199, 'w') + "z";
  struct Case {
    std::string init, text;
    Lines printed;
  } cases[] = {
      {"Reader/till 5/ abort: 9", "*bad value", {"*bad value (Reader)"}},
      {"Reader/till 5/ abort: 9", t200, {t200 + " (Reader)"}},
      {"/till 5/ abort: 9", t200, {t200}},
      {"Reader/till 5/ abort: 9", "/*oops", {" ", "*oops (Reader)"}},
      {"/till 5/ abort: 9", "/*oops", {" ", "*oops"}},
  };
  for (const Case& c : cases) {
    Reported f;
    nerrmsg(*f, c.init, -1);
    nerrmsg(*f, c.text, 1);
    EXPECT_EQ(f.report(), c.printed) << c.text;
    // The screen shows each line whole, as one line however long.
    EXPECT_EQ(f.con.lines, c.printed) << c.text;
  }
}

TEST(NerrmsgPrinting, PrintLimitTooWideForItsColumns) {
  Reported f;
  tessaron::Run& r = *f;
  nerrmsg(r, "x/till 1000/ abort: 5000", -1);
  for (int k = 0; k < 1000; ++k) nerrmsg(r, "e", 4);
  nerrmsg(r, "e", 1);
  EXPECT_EQ(f.con.lines, Lines({"e (x)", "(Reached max no. of error msgs to print (***); will stop printing them.)"}));
}

}  // namespace
}  // namespace tessaron
