#include "configurator/StatusTextLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

namespace {
// Narrowest the panel gets when the window is made small.
constexpr int narrowestWidth = 60;
}  // namespace

TStatusTextLabel::TStatusTextLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString TStatusTextLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TStatusTextLabel::minimumSizeHint() const { return {narrowestWidth, QLabel::minimumSizeHint().height()}; }

bool TStatusTextLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // Only a text that does not fit has a tool tip: the whole text.
    auto* help = static_cast<QHelpEvent*>(event);
    if (ShownText() != text())
      QToolTip::showText(help->globalPos(), text(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

void TStatusTextLabel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), option.palette,
                        isEnabled(), ShownText(), foregroundRole());
}
