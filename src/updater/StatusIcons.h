#pragma once
// The updater's five 48 x 48 status pictures (TUpdaterIcon), drawn at run time.
#include <QPixmap>

QPixmap UpdaterStatusIcon(int icon);
