#pragma once
// Message boxes of the desktop programs: modal QMessageBox over a parent window.
#include "workflows/MessageBoxes.h"

class QWidget;

class TWidgetMessageBoxes : public IMessageBoxes {
public:
  explicit TWidgetMessageBoxes(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }
  TMsgButton Show(const QString& title, const QString& text, TMsgIcon icon, TMsgButtons buttons) override;

private:
  QWidget* FParent;
};
