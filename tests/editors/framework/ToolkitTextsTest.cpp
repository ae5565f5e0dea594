// Every built-in text of the toolkit a configurator user sees is Russian.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include "editors/framework/Translations.h"

namespace {

// Collects action captions, skipping separators and cutting each one at the tab that comes before
// its shortcut text.
QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  for (QAction* a : actions)
    if (!a->isSeparator()) texts << a->text().split('\t').first();
  return texts;
}

// Two or more Latin letters in a row count as an untranslated word; single letters pass.
bool HasLatinWord(const QString& text) {
  return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

TEST(ToolkitTexts, LineEditMenuSpeaksRussian) {
  QLineEdit edit(QStringLiteral("текст"));
  edit.selectAll();
  // The caller owns the menu that createStandardContextMenu returns, so unique_ptr deletes it.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  const QStringList texts = Texts(menu->actions());
  for (const char* expected : {"Копировать", "Вырезать", "Вставить", "Удалить"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join('|').toStdString();
  for (const QString& t : texts) EXPECT_FALSE(HasLatinWord(t)) << t.toStdString();
}

TEST(ToolkitTexts, MessageBoxButtonsSpeakRussian) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Конфигуратор Korvan GSM III"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "Да");
  EXPECT_EQ(box.button(QMessageBox::No)->text(), "Нет");
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "ОК");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");
}

TEST(ToolkitTexts, FileDialogSpeaksRussian) {
  QFileDialog dialog(nullptr, QStringLiteral("Загрузить настройки из файла конфигурации"), QDir::tempPath(),
                     QStringLiteral("Файл конфигурации Korvan GSM III (*.KorvanCnf)"));
  // Forcing the non-native dialog makes its buttons and labels ordinary widgets that findChildren
  // can reach.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.show();
  QStringList seen;
  for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->text().isEmpty()) seen << b->text();
  for (QLabel* l : dialog.findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) seen << l->text();
  ASSERT_FALSE(seen.isEmpty());
  // The caption's product name and the filter's extension are removed before the Latin check,
  // because they come from the test, not from the toolkit.
  for (const QString& t : seen) EXPECT_FALSE(HasLatinWord(QString(t).remove(QStringLiteral("Korvan GSM III")).remove("KorvanCnf")))
      << t.toStdString();
  dialog.hide();
}

// Without the system's Russian translation (its package not installed) the
// program says so in one line; with it, nothing.
TEST(ToolkitTexts, AMissingSystemTranslationIsLoggedOnce) {
  // Static so that the capture-less lambda, which converts to a QtMessageHandler function pointer,
  // can append to it.
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  QTemporaryDir empty;
  QTranslator missing;
  // Loading from an empty temporary directory must fail and log one line naming the qtbase_ru
  // file, the directory searched and the package to install.
  const bool loadedFromEmpty = LoadQtRussianTranslation(missing, empty.path());
  const QStringList fromEmpty = logged;
  logged.clear();
  QTranslator installed;
  // Loading from Qt's own translations path must succeed and log nothing.
  const bool loadedFromSystem = LoadQtRussianTranslation(installed, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // The previous handler is restored before any ASSERT can return early from the test.
  qInstallMessageHandler(previous);

  EXPECT_FALSE(loadedFromEmpty);
  ASSERT_EQ(fromEmpty.size(), 1);
  EXPECT_FALSE(fromEmpty[0].contains('\n'));
  EXPECT_TRUE(fromEmpty[0].contains("qtbase_ru")) << fromEmpty[0].toStdString();
  EXPECT_TRUE(fromEmpty[0].contains(empty.path())) << fromEmpty[0].toStdString();
  EXPECT_TRUE(fromEmpty[0].contains("qt6-translations-l10n")) << fromEmpty[0].toStdString();
  EXPECT_TRUE(loadedFromSystem) << "the build machine has qt6-translations-l10n";
  EXPECT_TRUE(logged.isEmpty()) << logged.join('|').toStdString();
}

}  // namespace
