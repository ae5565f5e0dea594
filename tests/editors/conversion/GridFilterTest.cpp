/*
 * Tests the grid's filter logic without widgets. It covers LIKE matching on its own, each filter
 * operator as a single condition, and two conditions joined into one column filter together with
 * the text that describes it.
 */
#include <gtest/gtest.h>

#include "editors/conversion/ConversionGrid.h"

namespace {

struct TLikeCase {
  const char* Text;
  const char* Pattern;
  bool Match;
};

// '%' matches any run of characters, including none, and '_' matches exactly one. The whole text
// must match, so "1_3" fails on "1130". "mississippi" needs backtracking across several '%'. A '%'
// inside the text is just a character, and '_' counts one Cyrillic letter as one character.
TEST(LikeMatch, PercentAndUnderscoreAreWildcards) {
  const TLikeCase cases[] = {
      {"1130", "%13%", true},      {"1130", "%31%", false},  {"1130", "1_3_", true},  {"1130", "1_3", false},
      {"1130", "%", true},         {"", "%", true},          {"", "_", false},        {"", "", true},
      {"abc", "a%c", true},        {"ac", "a%c", true},      {"ab", "a%c", false},    {"aXbXc", "%b%c", true},
      {"mississippi", "%iss%ipp%", true}, {"mississippi", "m%ss%ss%", true}, {"mississippi", "m%ss%ss%ss%", false}, {"50%", "%0%", true},
      {"тревога зона 13", "%зона _3%", true}, {"тревога зона 3", "%зона _3%", false},
  };
  // The failure message prints the text and the pattern, since all cases share one loop.
  for (const TLikeCase& c : cases)
    EXPECT_EQ(LikeMatch(QString::fromUtf8(c.Text), QString::fromUtf8(c.Pattern)), c.Match)
        << c.Text << " LIKE " << c.Pattern;
}

struct TConditionCase {
  TFilterOperator Operator;
  const char* Value;
  const char* Text;
  bool Match;
};

// The cell text is the left operand: Less with value "AB" holds for "AA". Equal is case-sensitive
// ("ab" vs "AB"), while Like, BeginsWith and Contains ignore case, Cyrillic included. Blank and
// NotBlank ignore the value.
TEST(FilterCondition, OperatorsOnDisplayTexts) {
  using O = TFilterOperator;
  const TConditionCase cases[] = {
      {O::Equal, "AB", "AB", true},         {O::Equal, "ab", "AB", false},      {O::NotEqual, "AB", "CD", true},
      {O::Less, "AB", "AA", true},          {O::Less, "AB", "AB", false},       {O::LessOrEqual, "AB", "AB", true},
      {O::Greater, "AB", "AC", true},       {O::GreaterOrEqual, "AC", "AB", false},
      {O::Like, "a_", "AB", true},          {O::NotLike, "a_", "ABC", true},    {O::Blank, "", "", true},
      {O::Blank, "", "5", false},           {O::NotBlank, "", "5", true},       {O::BeginsWith, "тре", "Тревога", true},
      {O::NotBeginsWith, "тре", "Тревога", false}, {O::EndsWith, "13", "Тревога Зона 13", true},
      {O::NotEndsWith, "13", "Тревога Зона 3", true}, {O::Contains, "ЗОНА", "Тревога Зона 3", true},
      {O::NotContains, "зона", "Тест", true},
  };
  for (const TConditionCase& c : cases) {
    const QString text = QString::fromUtf8(c.Text);
    const TFilterCondition condition{c.Operator, QString::fromUtf8(c.Value)};
    // Matches gets both the text and its case-folded form; the third argument is left empty.
    EXPECT_EQ(condition.Matches(text, text.toCaseFolded(), {}), c.Match)
        << FilterOperatorText(c.Operator).toStdString() << " " << c.Value << " on " << c.Text;
  }
}

// OrJoin switches the join between OR and AND. The text repeats the column name before each
// condition, and NotBlank's value "ignored" is left out of it.
TEST(ColumnFilter, JoinsTwoConditionsAndNamesThemInRussian) {
  TColumnFilter filter;
  filter.First = {TFilterOperator::BeginsWith, "A"};
  filter.Second = TFilterCondition{TFilterOperator::Equal, "13"};
  filter.OrJoin = true;
  // "13" fails the first condition but passes the second under OR.
  EXPECT_TRUE(filter.Matches("AB", "ab", {}));
  EXPECT_TRUE(filter.Matches("13", "13", {}));
  EXPECT_FALSE(filter.Matches("CD", "cd", {}));
  EXPECT_EQ(filter.Text("Код EPAF"), "Код EPAF начиная с A ИЛИ Код EPAF равно 13");
  filter.OrJoin = false;
  // Under AND, "AB" begins with A but is not "13", so it fails.
  EXPECT_FALSE(filter.Matches("AB", "ab", {}));
  EXPECT_EQ(filter.Text("Код EPAF"), "Код EPAF начиная с A И Код EPAF равно 13");
  filter.Second = TFilterCondition{TFilterOperator::NotBlank, "ignored"};
  EXPECT_EQ(filter.Text("Зона"), "Зона начиная с A И Зона не пусто");
}

}  // namespace
