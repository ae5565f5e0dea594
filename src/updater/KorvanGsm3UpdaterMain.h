#pragma once
// The updater's window. It owns no device logic: it shows the TUpdaterView the
// update workflow signals and passes the button click back.
#include <QDialog>

#include "workflows/UpdaterView.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TKorvanGsm3UpdaterMainForm : public QDialog {
  Q_OBJECT
public:
  // ProgramFile is the updater's own executable; its version goes into the caption.
  explicit TKorvanGsm3UpdaterMainForm(const QString& programFile, QWidget* parent = nullptr);

  const TUpdaterView& View() const { return FView; }
  int ShownIcon() const { return FShownIcon; }

public slots:
  void ShowView(const TUpdaterView& view);

signals:
  void UpdateClicked();
  void SetCidEpafToggled(bool checked);

private:
  QLineEdit* AddVersionRow(QGridLayout* grid, const QString& name, const QString& label);

  TUpdaterView FView;
  int FShownIcon = -1;
  QLineEdit* CurrBootVersionEdit;
  QLineEdit* CurrMainVersionEdit;
  QLineEdit* NewBootVersionEdit;
  QLineEdit* NewMainVersionEdit;
  QLabel* Image;
  QLabel* InfoLabel;
  QCheckBox* SetCidEpafCB;
  QPushButton* UpdateButton;
  QProgressBar* ProgressBar;
};
