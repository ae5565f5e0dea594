#pragma once
// Russian texts of the toolkit's own controls and dialogs.
class QCoreApplication;

// Loads Qt's Russian translation of its standard texts, if installed.
void LoadRussianTranslations(QCoreApplication& app);
