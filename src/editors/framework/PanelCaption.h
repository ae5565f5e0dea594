#pragma once
// The title strip's caption of a settings panel: a button for the mouse, the
// keyboard and screen readers. A click, Space or Enter opens or closes the
// panel; Tab reaches it; the accessibility bus sees a button named by the
// caption that is expanded while the panel is open and collapsed otherwise.
#include <QLabel>

class TPanelCaption : public QLabel {
  Q_OBJECT
public:
  explicit TPanelCaption(const QString& text, QWidget* parent = nullptr);

  // Open or closed, as the panel shows it (told to screen readers).
  void SetOpen(bool open);
  bool IsOpen() const { return FOpen; }

signals:
  // The user asked the panel to open or close.
  void Activated();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool FOpen = true;
};
