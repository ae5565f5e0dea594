#pragma once
// What the updater's window shows at a moment: the update workflow fills it
// and signals it, the dialog and the command line only display it.
#include <QString>
#include <QtGlobal>

// The five status pictures.
enum TUpdaterIcon : int {
  uiFailure = 0,
  uiCaution = 1,        // an update is possible with reservations
  uiNoDevice = 2,
  uiWrongHardware = 3,
  uiReady = 4,          // ready, running or done
};

struct TUpdaterView {
  QString DevBootVersion;  // empty = unknown
  QString DevMainVersion;  // empty = unknown
  QString NewBootVersion;
  QString NewMainVersion;
  QString InfoText;
  int Icon = uiNoDevice;
  bool UpdateEnabled = false;
  bool SetCidEpafVisible = false;
  bool SetCidEpafEnabled = false;
  bool SetCidEpafChecked = false;
  bool ProgressVisible = false;
  qint64 ProgressMax = 0;  // bytes of the image being sent
  qint64 ProgressPos = 0;  // bytes sent so far

  bool operator==(const TUpdaterView&) const = default;
};

// A device version for display: the version, or "Неизвестна" when it is unknown.
QString UpdaterShownVersion(const QString& version);
// An info text with its "\r" line breaks as plain newlines.
QString UpdaterPlainText(const QString& infoText);
