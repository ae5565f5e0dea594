#pragma once
// The conditions of the list editors' column filters, as the custom filter
// dialog builds them and the filter model applies them to display texts.
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

// SQL LIKE: '%' matches any run of characters, '_' exactly one, everything
// else itself. Case is the caller's business (fold both sides).
bool LikeMatch(QStringView text, QStringView pattern);

// Operators of the custom column filter.
enum class TFilterOperator {
  Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, NotLike,
  Blank, NotBlank, BeginsWith, NotBeginsWith, EndsWith, NotEndsWith, Contains, NotContains
};
// In the order the filter dialog offers them.
const std::vector<TFilterOperator>& FilterOperators();
QString FilterOperatorText(TFilterOperator op);
// Blank and not blank look at no value.
bool FilterOperatorTakesValue(TFilterOperator op);

// Compares two display texts: negative, 0 or positive.
using TTextCompare = std::function<int(const QString&, const QString&)>;

struct TFilterCondition {
  TFilterOperator Operator = TFilterOperator::Equal;
  QString Value;
  // Text is the cell's display text, Folded its case-folded form. Ordering
  // and equality go through Compare; the pattern operators ignore case.
  bool Matches(const QString& text, const QString& folded, const TTextCompare& compare) const;
  bool operator==(const TFilterCondition&) const = default;
};

// One column's filter: a condition, optionally joined by AND or OR to a second.
struct TColumnFilter {
  TFilterCondition First;
  std::optional<TFilterCondition> Second;
  bool OrJoin = false;
  bool Matches(const QString& text, const QString& folded, const TTextCompare& compare) const;
  // "Код EPAF равно AB ИЛИ Код EPAF содержит C".
  QString Text(const QString& caption) const;
  bool operator==(const TColumnFilter&) const = default;
};
