#pragma once
// The configurator window's file dialogs behind one small interface, so
// that tests answer them without a screen.
#include <QString>

class QFileDialog;
class QWidget;

class IFileDialogs {
public:
  virtual ~IFileDialogs() = default;
  // The chosen file, or empty when the dialog was cancelled.
  virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& suffix) = 0;
  virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                               const QString& suffix) = 0;
};

// The toolkit's own file dialog, as the window shows it (Russian texts, the
// product's filter and title, the default extension added to typed names).
QFileDialog* MakeConfiguratorFileDialog(QWidget* parent, bool save, const QString& title, const QString& filter,
                                        const QString& suffix);

class TWidgetFileDialogs : public IFileDialogs {
public:
  QString OpenFileName(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) override;
  QString SaveFileName(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) override;
};
