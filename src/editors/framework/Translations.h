#pragma once
// Russian texts of the toolkit's own controls and dialogs.
#include <QString>

class QCoreApplication;
class QTranslator;

// Loads Qt's Russian translation of its standard texts, if installed, and our
// own on top of it for what Qt lacks or words differently (edit menus,
// message-box buttons, the empty-grid note). Once per process, before any window.
void LoadRussianTranslations(QCoreApplication& app);

// Loads Qt's Russian translation of its standard texts from Folder into
// Translator. When it is not there (the package qt6-translations-l10n is
// missing) one line on standard error says so, and false is returned.
bool LoadQtRussianTranslation(QTranslator& translator, const QString& folder);

// The note an empty grid shows.
QString EmptyGridNote();
