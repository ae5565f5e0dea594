/*
 * Shows an empty version as the unknown-version text, and replaces "\r\n" pairs before lone "\r",
 * so each pair becomes one "\n", not two.
 */
#include "workflows/UpdaterView.h"

#include "workflows/UpdaterTexts.h"

QString UpdaterShownVersion(const QString& version) {
  return version.isEmpty() ? UpdaterText::UnknownVersion : version;
}

QString UpdaterPlainText(const QString& infoText) {
  QString text = infoText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}
