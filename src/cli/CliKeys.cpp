/*
 * Resolves settings keys typed on the command line. CliFindValueKey looks the key up; when it is
 * unknown, it prints either a plain message or the suggestions from CliNearestKeys. Those
 * suggestions come from a case-insensitive edit distance to every value key of the tree.
 */
#include "cli/CliKeys.h"

#include <algorithm>
#include <vector>

#include "cli/CliCommand.h"
#include "config/SettingsKey.h"

namespace {

const QString msgUnknownKey = QStringLiteral("Неизвестный ключ: %1 (все ключи: korvan-cli keys)");
const QString msgUnknownKeyNear = QStringLiteral("Неизвестный ключ: %1 (может быть: %2?)");
const QString msgNotAValue = QStringLiteral("Ключ %1 — группа или массив, а не значение");

// Edits (insert, delete, replace, swap of neighbours) that turn A into B,
// without regard to case.
int Distance(const QString& a, const QString& b) {
  // d[i][j] is the edit count between the first i characters of x and the first j of y. The
  // transposition step makes "AB" against "BA" cost 1 rather than 2.
  const QString x = a.toUpper(), y = b.toUpper();
  const qsizetype n = x.size(), m = y.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (qsizetype i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (qsizetype j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (qsizetype i = 1; i <= n; ++i)
    for (qsizetype j = 1; j <= m; ++j) {
      const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

}  // namespace

QStringList CliNearestKeys(const TSettingsList& tree, const QString& key) {
  // A third of the key may be wrong (a missing element number, a typo), at least two characters.
  const int limit = std::max<int>(2, static_cast<int>(key.size() / 3));
  std::vector<std::pair<int, QString>> near;
  ForEachValueNodeKey(tree, [&](const TSetting&, const std::string& name) {
    const QString candidate = QString::fromStdString(name);
    if (const int d = Distance(key, candidate); d <= limit) near.emplace_back(d, candidate);
  });
  // A stable sort keeps the tree's order among keys at the same distance.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList keys;
  // Only keys tied with the closest distance are kept: distances 1, 1, 2 give two keys, and five
  // keys at distance 1 give the first three.
  for (size_t i = 0; i < near.size() && i < 3 && near[i].first == near.front().first; ++i) keys << near[i].second;
  return keys;
}

TSetting* CliFindValueKey(const TSettingsList& tree, const QString& key) {
  TSetting* node = FindSettingByKey(tree, key.toStdString());
  if (!node) {
    const QStringList near = CliNearestKeys(tree, key);
    CliError(near.isEmpty() ? msgUnknownKey.arg(key) : msgUnknownKeyNear.arg(key, near.join(QStringLiteral(", "))));
    return nullptr;
  }
  // Groups and arrays have a key but no value of their own, so set and get cannot use them.
  if (node->IsContainer()) {
    CliError(msgNotAValue.arg(key));
    return nullptr;
  }
  return node;
}
