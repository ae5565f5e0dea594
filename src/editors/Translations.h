#pragma once
// Russian texts of the toolkit's own controls and dialogs.
#include <QString>

class QCoreApplication;

// Loads Qt's Russian translation of its standard texts, if installed, and our
// own on top of it for what Qt lacks or words differently (edit menus,
// message-box buttons, the empty-grid note). Once per process, before any window.
void LoadRussianTranslations(QCoreApplication& app);

// The note an empty grid shows.
QString EmptyGridNote();
