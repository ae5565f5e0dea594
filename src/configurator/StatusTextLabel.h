#pragma once
// The state panel of the configurator's status bar: it takes whatever width
// the bar has left and shows the whole text; a text longer than that ends in
// "…" and the whole of it is the panel's tool tip. Its size never makes the
// window wider.
#include <QLabel>

class TStatusTextLabel : public QLabel {
  Q_OBJECT
public:
  explicit TStatusTextLabel(QWidget* parent = nullptr);

  // The text as it is drawn: the whole text, or its start and "…".
  QString ShownText() const;

  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
