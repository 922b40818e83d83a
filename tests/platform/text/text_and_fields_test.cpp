#include <gtest/gtest.h>

#include "platform/text/fields.h"
#include "platform/text/free_form.h"
#include "platform/text/text.h"

using namespace tessaron;

TEST(Text, FixedCutsAndPads) {
  EXPECT_EQ(fixed("abc", 5), "abc  ");
  EXPECT_EQ(fixed("abcdef", 3), "abc");
  std::string t(4, 'x');
  assign(t, "ab");
  EXPECT_EQ(t, "ab  ");
  assign(t, "abcdefg");
  EXPECT_EQ(t, "abcd");
}

TEST(Text, SignificantLengthAndComparison) {
  EXPECT_EQ(sig_len("ab  "), 2u);
  EXPECT_EQ(sig_len("   "), 0u);
  EXPECT_EQ(msg_len("   "), 1u);
  EXPECT_TRUE(text_eq("Set ktest   ", "Set ktest"));
  EXPECT_FALSE(text_eq("set ktest", "Set ktest"));
  EXPECT_FALSE(text_eq(" Set ktest", "Set ktest"));
  EXPECT_EQ(cols("abcdef", 5, 4), "ef  ");
}

TEST(Fields, IntegerFieldBlanksCountAsNothing) {
  struct Case {
    const char* field;
    std::optional<int> want;
  } cases[] = {{"1 2", 12},
               {"   ", 0},
               {"", 0},
               {" 33", 33},
               {" -8", -8},
               {"+7 ", 7},
               {"- 5", -5},
               {"5-", std::nullopt},
               {"xyz", std::nullopt},
               {"1.5", std::nullopt},
               {"--1", std::nullopt},
               {"99999999999", std::nullopt},
               {"-2147483648", -2147483647 - 1},
               {"2147483648", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(read_int_field(c.field), c.want) << '"' << c.field << '"';
}

TEST(Fields, NumberFieldsShowAsterisksWhenTooWide) {
  EXPECT_EQ(zero_field(33, 3), "033");
  EXPECT_EQ(zero_field(1000, 3), "***");
  EXPECT_EQ(zero_field(-5, 3), "***");
  EXPECT_EQ(right_field(12, 3), " 12");
  EXPECT_EQ(right_field(-5, 3), " -5");
  EXPECT_EQ(right_field(1000, 3), "***");
  EXPECT_EQ(real_field(1.0, 4, 1), " 1.0");
  EXPECT_EQ(real_field(10.25, 4, 1), "10.2");
  EXPECT_EQ(real_field(100.0, 4, 1), "****");
}

TEST(FreeForm, ItemsAndSeparators) {
  // A short line is the same on the screen and in a file.
  auto one = [](const FreeForm& f) {
    auto l = f.lines();
    EXPECT_EQ(l.size(), 1u);
    EXPECT_EQ(f.whole(), l[0]);
    return l[0];
  };
  EXPECT_EQ(one(FreeForm().t("Read file ").t("ab.v2       ")), " Read file ab.v2       ");
  EXPECT_EQ(one(FreeForm().t("iVol,StaChn=").i(2).i(33)), " iVol,StaChn=          2          33");
  EXPECT_EQ(one(FreeForm().t("Unit ").i(15).t(" is open: ").l(true)), " Unit          15 is open: T");
  EXPECT_EQ(one(FreeForm().i(1).l(false)), "           1 F");
  EXPECT_EQ(one(FreeForm().t("")), " ");
}

TEST(FreeForm, LongTextsRunOnAndNumbersBeginNewLines) {
  // 78 blanks fit one line; 79 reach the limit and give a second, empty line.
  EXPECT_EQ(FreeForm().t(std::string(78, ' ')).lines().size(), 1u);
  EXPECT_EQ(FreeForm().t(std::string(79, ' ')).lines(), (std::vector<std::string>{std::string(80, ' '), " "}));
  std::string a(100, 'a');
  auto l = FreeForm().t(a).lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], " " + std::string(79, 'a'));
  EXPECT_EQ(l[1], " " + std::string(21, 'a'));
  // 70 characters of text leave no room for an 11-column number: it begins the next line,
  // without the separating blank.
  l = FreeForm().t(std::string(70, 'x')).i(5).lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[1], "           5");
  l = FreeForm().t(std::string(57, 'x')).i(1).i(2).lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].size(), 69u);
  EXPECT_EQ(l[1], "           2");
}

TEST(FreeForm, TheScreenFormIsOneLineWhole) {
  // The items of the lines above, in one line: no break, and the blank between two numbers
  // even where a file's form begins a new line with the second.
  const std::string x57(57, 'x'), x70(70, 'x');
  const struct {
    FreeForm ff;
    std::string whole;
  } cases[] = {
      {FreeForm().t(std::string(79, ' ')), std::string(80, ' ')},
      {FreeForm().t(std::string(200, 'a')), " " + std::string(200, 'a')},
      {FreeForm().t(x70).i(5), " " + x70 + "          5"},
      {FreeForm().t(x57).i(1).i(2), " " + x57 + "          1           2"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ff.whole(), c.whole) << c.whole.size();
}
