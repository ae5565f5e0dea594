/*
 * Installs the Russian texts of the toolkit's own controls and dialogs. Qt's qtbase_ru and
 * qtserialport_ru files are loaded from Qt's translations folder when they are there. A translator
 * built in code answers a fixed table of context and source pairs. Qt asks the translators
 * installed last first, and an empty answer passes the question on to the earlier ones. So the
 * table wins only for the pairs it lists, and every other text comes from Qt's files or stays
 * English.
 */
#include "editors/framework/Translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Our wording of the toolkit's texts, by context and source text. The edit
// menus and message-box buttons read as the product's users know them.
struct TText {
  // Context and Source must match Qt's strings exactly, ampersand included: "&OK" and "OK" are
  // separate entries.
  const char* Context;
  const char* Source;
  const char* Russian;
};
// The Russian texts carry no ampersand, so these menu items and buttons get no mnemonic letter.
const TText OwnTexts[] = {
    {"QLineEdit", "&Undo", "Отменить"},
    {"QLineEdit", "&Redo", "Повторить"},
    {"QLineEdit", "Cu&t", "Вырезать"},
    {"QLineEdit", "&Copy", "Копировать"},
    {"QLineEdit", "&Paste", "Вставить"},
    {"QLineEdit", "Delete", "Удалить"},
    {"QLineEdit", "Select All", "Выделить всё"},
    {"QWidgetTextControl", "&Undo", "Отменить"},
    {"QWidgetTextControl", "&Redo", "Повторить"},
    {"QWidgetTextControl", "Cu&t", "Вырезать"},
    {"QWidgetTextControl", "&Copy", "Копировать"},
    {"QWidgetTextControl", "&Paste", "Вставить"},
    {"QWidgetTextControl", "Delete", "Удалить"},
    {"QWidgetTextControl", "Select All", "Выделить всё"},
    {"QPlatformTheme", "OK", "ОК"},
    {"QPlatformTheme", "Cancel", "Отмена"},
    {"QPlatformTheme", "&Yes", "Да"},
    {"QPlatformTheme", "&No", "Нет"},
    {"QPlatformTheme", "Yes", "Да"},
    {"QPlatformTheme", "No", "Нет"},
    {"QPlatformTheme", "Close", "Закрыть"},
    {"QPlatformTheme", "&OK", "ОК"},
    {"QDialogButtonBox", "OK", "ОК"},
    {"QDialogButtonBox", "&OK", "ОК"},
    {"QDialogButtonBox", "Cancel", "Отмена"},
    {"QDialogButtonBox", "&Cancel", "Отмена"},
    {"QDialogButtonBox", "&Yes", "Да"},
    {"QDialogButtonBox", "&No", "Нет"},
    {"QMessageBox", "Show Details...", "Подробнее..."},
    {"QMessageBox", "Hide Details...", "Скрыть подробности..."},
    {"KorvanGrid", "<No data to display>", "<Нет данных для отображения>"},
};

// Answers only the pairs in OwnTexts and returns an empty string for the rest, which sends Qt on
// to the next translator.
class TKorvanTranslator : public QTranslator {
public:
  // Builds the hash once from the table. A repeated context and source pair would keep the later
  // entry's text.
  TKorvanTranslator() {
    for (const TText& t : OwnTexts)
      FTexts.insert(Key(t.Context, t.Source), QString::fromUtf8(t.Russian));
  }
  // No .qm file is ever loaded into this translator, so this override keeps it from reporting
  // itself empty.
  bool isEmpty() const override { return false; }
  // Ignores disambiguation and plural count, so each context and source pair has exactly one text.
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    (void)disambiguation;
    (void)n;
    // A null context or source gets no translation.
    if (!context || !sourceText) return {};
    return FTexts.value(Key(context, sourceText));
  }

private:
  // Puts byte 0x04 between context and source, so "AB"+"C" and "A"+"BC" give different keys as
  // long as neither contains that byte.
  static QByteArray Key(const char* context, const char* source) {
    return QByteArray(context) + '\x04' + QByteArray(source);
  }
  QHash<QByteArray, QString> FTexts;
};

}  // namespace

bool LoadQtRussianTranslation(QTranslator& translator, const QString& folder) {
  // Qt looks for the file under Folder.
  if (translator.load(QStringLiteral("qtbase_ru"), folder)) return true;
  qWarning().noquote() << QString::fromUtf8(
                              "Перевод стандартных текстов Qt (qtbase_ru) не найден в %1: диалоги останутся "
                              "английскими. Установите пакет qt6-translations-l10n.")
                              .arg(folder);
  return false;
}

// The default locale becomes Russian, so QLocale objects created later format in Russian. Each
// translator is parented to the app and lives as long as it does; a translator whose file fails to
// load is deleted at once.
void LoadRussianTranslations(QCoreApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  auto* translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (LoadQtRussianTranslation(*translator, folder))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
  // The serial port's own texts (a port another program holds), from the same package.
  auto* serialPort = new QTranslator(&app);
  if (serialPort->load(QStringLiteral("qtserialport_ru"), folder))
    QCoreApplication::installTranslator(serialPort);
  else
    delete serialPort;
  // Installed last, so asked first.
  auto* own = new TKorvanTranslator;
  own->setParent(&app);
  QCoreApplication::installTranslator(own);
}

// Goes through translate so the own table supplies the Russian note; with no translator installed
// the English source comes back.
QString EmptyGridNote() { return QCoreApplication::translate("KorvanGrid", "<No data to display>"); }
