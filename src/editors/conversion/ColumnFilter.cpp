/*
 * Implements the list editors' column filters: a LIKE matcher, the operator list with its Russian
 * names, and the matching and wording of conditions and column filters. A column filter evaluates
 * its first condition and, when a second exists, joins it by AND or OR with short-circuiting.
 * Ordering operators compare the raw display text through the given compare function. Pattern
 * operators compare the case-folded text with the case-folded value. Text renders a filter as a
 * readable phrase built from the column caption.
 */
#include "editors/conversion/ColumnFilter.h"

#include "editors/conversion/ConversionCommon.h"

// Example: text "abc", pattern "a%c". 'a' matches; '%' records starP 1 and starT 1. 'c' against
// 'b' fails, so t restarts at 2 with p 2. 'c' then matches and p reaches the end, giving true. An
// empty pattern matches only empty text.
bool LikeMatch(QStringView text, QStringView pattern) {
  // Greedy matching with one back-tracking point: the last '%' seen.
  qsizetype t = 0, p = 0, starP = -1, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'%') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (starP >= 0) {
      p = starP + 1;
      // Retries with the last '%' swallowing one more character of the text.
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  return p == pattern.size();
}

const std::vector<TFilterOperator>& FilterOperators() {
  using O = TFilterOperator;
  static const std::vector<TFilterOperator> all = {
      O::Equal,   O::NotEqual, O::Less,       O::LessOrEqual,   O::Greater,  O::GreaterOrEqual,
      O::Like,    O::NotLike,  O::Blank,      O::NotBlank,      O::BeginsWith, O::NotBeginsWith,
      O::EndsWith, O::NotEndsWith, O::Contains, O::NotContains};
  return all;
}

QString FilterOperatorText(TFilterOperator op) {
  switch (op) {
    case TFilterOperator::Equal: return QStringLiteral("равно");
    case TFilterOperator::NotEqual: return QStringLiteral("не равно");
    case TFilterOperator::Less: return QStringLiteral("меньше");
    case TFilterOperator::LessOrEqual: return QStringLiteral("меньше или равно");
    case TFilterOperator::Greater: return QStringLiteral("больше");
    case TFilterOperator::GreaterOrEqual: return QStringLiteral("больше или равно");
    case TFilterOperator::Like: return QStringLiteral("похоже на");
    case TFilterOperator::NotLike: return QStringLiteral("не похоже на");
    case TFilterOperator::Blank: return QStringLiteral("пусто");
    case TFilterOperator::NotBlank: return QStringLiteral("не пусто");
    case TFilterOperator::BeginsWith: return QStringLiteral("начиная с");
    case TFilterOperator::NotBeginsWith: return QStringLiteral("не начиная с");
    case TFilterOperator::EndsWith: return QStringLiteral("заканчивая на");
    case TFilterOperator::NotEndsWith: return QStringLiteral("не заканчивая на");
    case TFilterOperator::Contains: return QStringLiteral("содержит");
    case TFilterOperator::NotContains: return QStringLiteral("не содержит");
  }
  // Reached only for a value outside the enumerators, giving an empty name.
  return {};
}

bool FilterOperatorTakesValue(TFilterOperator op) {
  return op != TFilterOperator::Blank && op != TFilterOperator::NotBlank;
}

bool TFilterCondition::Matches(const QString& text, const QString& folded, const TTextCompare& compare) const {
  // Evaluated lazily, so the pattern and blank operators never call the compare function. Without
  // one, the locale's collation orders the raw text against the raw Value.
  const auto order = [&] { return compare ? compare(text, Value) : QString::localeAwareCompare(text, Value); };
  // Pattern operators compare this with Folded, so they ignore case only when the caller passes
  // the case-folded cell text.
  const QString value = Value.toCaseFolded();
  switch (Operator) {
    case TFilterOperator::Equal: return order() == 0;
    case TFilterOperator::NotEqual: return order() != 0;
    case TFilterOperator::Less: return order() < 0;
    case TFilterOperator::LessOrEqual: return order() <= 0;
    case TFilterOperator::Greater: return order() > 0;
    case TFilterOperator::GreaterOrEqual: return order() >= 0;
    case TFilterOperator::Like: return LikeMatch(folded, value);
    case TFilterOperator::NotLike: return !LikeMatch(folded, value);
    // Blank tests the raw text only; Value is not consulted.
    case TFilterOperator::Blank: return text.isEmpty();
    case TFilterOperator::NotBlank: return !text.isEmpty();
    case TFilterOperator::BeginsWith: return folded.startsWith(value);
    case TFilterOperator::NotBeginsWith: return !folded.startsWith(value);
    case TFilterOperator::EndsWith: return folded.endsWith(value);
    case TFilterOperator::NotEndsWith: return !folded.endsWith(value);
    case TFilterOperator::Contains: return folded.contains(value);
    case TFilterOperator::NotContains: return !folded.contains(value);
  }
  return false;
}

bool TColumnFilter::Matches(const QString& text, const QString& folded, const TTextCompare& compare) const {
  const bool first = First.Matches(text, folded, compare);
  if (!Second) return first;
  // With OR, a true first condition decides the result. With AND, a false one does. In both cases
  // the second condition is not evaluated.
  if (OrJoin && first) return true;
  if (!OrJoin && !first) return false;
  return Second->Matches(text, folded, compare);
}

QString TColumnFilter::Text(const QString& caption) const {
  const auto condition = [&](const TFilterCondition& c) {
    QString text = caption + u' ' + FilterOperatorText(c.Operator);
    if (FilterOperatorTakesValue(c.Operator)) text += u' ' + c.Value;
    return text;
  };
  QString text = condition(First);
  // Example: a lone Blank condition gives the caption followed by "пусто", with no value appended.
  if (Second)
    text += u' ' + (OrJoin ? ConversionText::FilterOr : ConversionText::FilterAnd) + u' ' + condition(*Second);
  return text;
}
