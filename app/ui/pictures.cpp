/*
 * Paints the program's icons and a banner from coordinates in the code. An icon is a plain drawing
 * function held by an icon engine, which scales the 16 x 16 grid to the size Qt asks for and then
 * calls the function. The banner is painted once, into a pixmap made for one device pixel ratio,
 * so another ratio needs another call.
 */
#include "app/ui/pictures.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

using DrawFn = void (*)(QPainter&);

// Paints a picture described on a 16 x 16 grid at whatever size is asked for. Lines sit on
// half-pixel coordinates so that they fall on whole pixels at 16 x 16.
class TDrawnIconEngine : public QIconEngine {
 public:
  explicit TDrawnIconEngine(DrawFn draw) : FDraw(draw) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // The painter is the caller's: its transform, hints and opacity are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    // In a 32 x 32 rectangle the factor is 2, and grid point 3.5 lands at 7.
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    FDraw(*painter);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    // A new pixmap has undefined content, and the pictures do not cover their background.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }

  // The caller owns the copy; the function pointer is all the state there is to carry over.
  QIconEngine* clone() const override { return new TDrawnIconEngine(FDraw); }

 private:
  DrawFn FDraw;
};

void DrawSheet(QPainter& p, const QRectF& r) {
  const qreal fold = 3;
  QPainterPath page;
  page.moveTo(r.left(), r.top());
  page.lineTo(r.right() - fold, r.top());
  page.lineTo(r.right(), r.top() + fold);
  page.lineTo(r.right(), r.bottom());
  page.lineTo(r.left(), r.bottom());
  page.closeSubpath();
  p.setPen(QPen(QColor(0x55, 0x5B, 0x66), 1));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setPen(QPen(QColor(0x8C, 0xA6, 0xC8), 1));
  // Stops short of the bottom edge: a sheet from 0.5 to 10.5 gets lines at 3.5, 5.5 and 7.5.
  for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2)
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void DrawCopy(QPainter& p) {
  DrawSheet(p, QRectF(1.5, 0.5, 8, 10));
  // Drawn second, so its white page hides the part of the first sheet that lies under it.
  DrawSheet(p, QRectF(6.5, 5.5, 8, 10));
}

void DrawClear(QPainter& p) {
  const QLineF a(3.5, 3.5, 12.5, 12.5), b(12.5, 3.5, 3.5, 12.5);
  // The wide dark stroke goes first; the 2.4 wide red one over it leaves a dark rim of 0.8 on
  // either side.
  p.setPen(QPen(QColor(0x8B, 0x10, 0x10), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a);
  p.drawLine(b);
  p.setPen(QPen(QColor(0xE0, 0x22, 0x22), 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(a);
  p.drawLine(b);
}

void DrawBulb(QPainter& p) {
  QRadialGradient glow(QPointF(6.5, 4.5), 7);
  glow.setColorAt(0, QColor(0xFF, 0xFB, 0xC8));
  glow.setColorAt(1, QColor(0xF5, 0xC4, 0x00));
  QPainterPath glass;
  // The outline runs from the left of the neck over the top to the right, mirrored about x = 8;
  // closing it draws the edge on which the base sits.
  glass.moveTo(5.5, 10.5);
  glass.cubicTo(5.5, 8.5, 2.5, 7.5, 2.5, 5.5);
  glass.cubicTo(2.5, 2.5, 5, 0.5, 8, 0.5);
  glass.cubicTo(11, 0.5, 13.5, 2.5, 13.5, 5.5);
  glass.cubicTo(13.5, 7.5, 10.5, 8.5, 10.5, 10.5);
  glass.closeSubpath();
  p.setPen(QPen(QColor(0x9A, 0x74, 0x00), 1));
  p.setBrush(glow);
  p.drawPath(glass);
  p.setPen(QPen(QColor(0xC8, 0x7A, 0x00), 1));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(7, 10), QPointF(7, 6.5));
  p.drawLine(QPointF(9, 10), QPointF(9, 6.5));
  p.setPen(QPen(QColor(0x4A, 0x4F, 0x57), 1));
  p.setBrush(QColor(0xA8, 0xAE, 0xB6));
  p.drawRect(QRectF(5.5, 10.5, 5, 3));
  p.drawLine(QPointF(5.5, 12), QPointF(10.5, 12));
  p.setBrush(QColor(0x4A, 0x4F, 0x57));
  p.drawRect(QRectF(6.5, 13.5, 3, 1.5));
}

}  // namespace

// QIcon takes ownership of the engine it is given.
QIcon CopyPicture() { return QIcon(new TDrawnIconEngine(DrawCopy)); }
QIcon ClearPicture() { return QIcon(new TDrawnIconEngine(DrawClear)); }
QIcon AboutPicture() { return QIcon(new TDrawnIconEngine(DrawBulb)); }

QPixmap AboutBanner(qreal devicePixelRatio) {
  const QSize logical(202, 23);
  // At ratio 2 the pixmap has 404 x 46 pixels, while the drawing below keeps to 202 x 23 units.
  QPixmap pm(logical * devicePixelRatio);
  pm.setDevicePixelRatio(devicePixelRatio);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // A small mast sending waves, then the name.
  p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(12, 9), QPointF(12, 21));
  p.setBrush(QColor(0x1F, 0x4E, 0x8C));
  p.drawEllipse(QPointF(12, 8), 2, 2);
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 2; ++i) {
    // Gives radii 4.5 and 8 around the mast's head at (12, 8); the larger circle just touches the
    // top edge.
    const qreal r = 3.5 * i + 1;
    const QRectF box(12 - r, 8 - r, 2 * r, 2 * r);
    p.setPen(QPen(QColor(0xD9, 0x7A, 0x00), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: this arc spans
    // -45 to 45 degrees on the right, the next 135 to 225 on the left.
    p.drawArc(box, -45 * 16, 90 * 16);
    p.drawArc(box, 135 * 16, 90 * 16);
  }

  QFont name(QStringLiteral("DejaVu Sans"));
  name.setPixelSize(18);
  name.setBold(true);
  QFont tagline(QStringLiteral("DejaVu Sans"));
  tagline.setPixelSize(10);
  const qreal nameLeft = 28;
  // Measured from the name as it will be drawn, so the tagline keeps its distance of 6 if another
  // font stands in.
  const qreal taglineLeft = nameLeft + QFontMetricsF(name).horizontalAdvance(QStringLiteral("Dovrane")) + 6;
  p.setFont(name);
  p.setPen(QColor(0x1F, 0x4E, 0x8C));
  p.drawText(QRectF(nameLeft, 0, taglineLeft - nameLeft, 23), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Dovrane"));
  p.setFont(tagline);
  p.setPen(QColor(0x55, 0x5B, 0x66));
  // The box has the name's height but starts 2 lower, which sets the centred text 2 lower as well.
  p.drawText(QRectF(taglineLeft, 2, 202 - taglineLeft, 23), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("trap viewer"));
  return pm;
}
