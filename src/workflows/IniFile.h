#pragma once
// The programs' INI files as their users know them: "key=value" lines under
// "[Section]" headers, values taken as written (a comma is just a character,
// surrounding double quotes are dropped), ";" comments.
// Files saved by older installations in windows-1251 are read too.
#include <QSettings>

// The QSettings format for these files; registered on first use.
QSettings::Format KorvanIniFormat();
