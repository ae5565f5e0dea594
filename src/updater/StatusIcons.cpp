/*
 * Draws the updater's status pictures with QPainter onto transparent 48 x 48 pixmaps, so no image
 * files are needed. UpdaterStatusIcon picks one drawing routine by icon number; any number other
 * than the four matched cases gets the green tick. The routines share ThickPen for round-ended
 * strokes, and two of them also use Disc and Cross for the circle and the X.
 */
#include "updater/StatusIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "workflows/UpdaterView.h"

namespace {

constexpr int Size = 48;

// Round caps and joins keep the thick strokes from ending in square corners.
QPen ThickPen(const QColor& color, qreal width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Disc(QPainter& p, const QColor& fill) {
  p.setPen(ThickPen(fill.darker(140), 2));
  p.setBrush(fill);
  // The disc is inset 3 px on each side, a 42 px diameter, so its 2 px outline is not cut off at
  // the pixmap's edge.
  p.drawEllipse(QRectF(3, 3, Size - 6, Size - 6));
}

void Cross(QPainter& p, const QRectF& r, const QColor& color, qreal width) {
  p.setPen(ThickPen(color, width));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// Red disc with a white cross.
void DrawFailure(QPainter& p) {
  Disc(p, QColor(0xd0, 0x30, 0x30));
  // The cross spans 16 ... 32 on both axes and is centred at 24, like the disc.
  Cross(p, QRectF(16, 16, 16, 16), Qt::white, 5);
}

// Yellow warning triangle with an exclamation mark.
void DrawCaution(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(24, 4);
  triangle.lineTo(45, 42);
  triangle.lineTo(3, 42);
  triangle.closeSubpath();
  p.setPen(ThickPen(QColor(0xa0, 0x78, 0x00), 2));
  p.setBrush(QColor(0xff, 0xcc, 0x20));
  p.drawPath(triangle);
  p.setPen(ThickPen(Qt::black, 5));
  // The bar (17 ... 29) and the dot (36) both lie on x = 24, the apex's vertical line through the
  // triangle.
  p.drawLine(QPointF(24, 17), QPointF(24, 29));
  p.drawPoint(QPointF(24, 36));
}

// Grey plug with a loose cable: nothing is attached.
void DrawNoDevice(QPainter& p) {
  const QColor grey(0x80, 0x80, 0x80);
  p.setPen(ThickPen(grey.darker(130), 2));
  p.setBrush(QColor(0xc8, 0xc8, 0xc8));
  p.drawRoundedRect(QRectF(6, 16, 20, 16), 3, 3);
  p.setBrush(grey);
  p.drawRect(QRectF(26, 19, 10, 4));
  p.drawRect(QRectF(26, 25, 10, 4));
  QPainterPath cable;
  cable.moveTo(6, 24);
  cable.cubicTo(-2, 30, 6, 44, 20, 42);
  p.setBrush(Qt::NoBrush);
  p.setPen(ThickPen(grey, 3));
  p.drawPath(cable);
  // Three short red strokes to the right of the prongs.
  p.setPen(ThickPen(QColor(0xc0, 0x20, 0x20), 2.5));
  p.drawLine(QPointF(40, 16), QPointF(44, 12));
  p.drawLine(QPointF(40, 32), QPointF(44, 36));
  p.drawLine(QPointF(41, 24), QPointF(46, 24));
}

// A chip with its pins and a red cross: firmware for other hardware.
void DrawWrongHardware(QPainter& p) {
  const QColor body(0x40, 0x40, 0x58);
  p.setPen(ThickPen(QColor(0x90, 0x90, 0x90), 2));
  for (int i = 0; i < 4; ++i) {
    // Pins sit at 12, 19, 26 and 33 along each edge; the side pins are shifted up by 2.
    const qreal at = 12 + i * 7;
    p.drawLine(QPointF(at, 4), QPointF(at, 10));
    p.drawLine(QPointF(at, 34), QPointF(at, 40));
    p.drawLine(QPointF(4, at - 2), QPointF(10, at - 2));
    p.drawLine(QPointF(34, at - 2), QPointF(40, at - 2));
  }
  p.setPen(ThickPen(body.darker(130), 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(9, 9, 26, 26), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd0, 0x30, 0x30));
  // The red badge is drawn after the chip so it covers the chip's lower right corner.
  p.drawEllipse(QRectF(26, 26, 21, 21));
  Cross(p, QRectF(32, 32, 9, 9), Qt::white, 3);
}

// Green disc with a white tick.
void DrawReady(QPainter& p) {
  Disc(p, QColor(0x2e, 0xa0, 0x3c));
  p.setPen(ThickPen(Qt::white, 5));
  p.drawPolyline(QPolygonF({QPointF(14, 25), QPointF(21, 32), QPointF(34, 17)}));
}

}  // namespace

QPixmap UpdaterStatusIcon(int icon) {
  QPixmap pixmap(Size, Size);
  // A new QPixmap's contents are uninitialised, so it is filled with transparency before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case uiFailure: DrawFailure(p); break;
    case uiCaution: DrawCaution(p); break;
    case uiNoDevice: DrawNoDevice(p); break;
    case uiWrongHardware: DrawWrongHardware(p); break;
    // Covers uiReady and also any number that matches none of the cases above.
    default: DrawReady(p); break;
  }
  return pixmap;
}
