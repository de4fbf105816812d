/*
 * Paints small pictures on a 24 by 24 grid and returns them as icons. icon() sets up a transparent
 * pixmap, any mirroring and the pen, then hands the painter to the draw function of the kind,
 * which relies on that pen for its strokes.
 */
#include "ui/settings_glyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void drawSpeaker(QPainter& p, const QColor& colour) {
    QPainterPath body;
    body.moveTo(3, 9);
    body.lineTo(7, 9);
    body.lineTo(12, 4.5);
    body.lineTo(12, 19.5);
    body.lineTo(7, 15);
    body.lineTo(3, 15);
    body.closeSubpath();
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree from three o'clock, so starting at -60 and
    // spanning 120 gives a wave that bulges to the right.
    p.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(9, 4, 14, 16), -60 * 16, 120 * 16);
}

void drawHourglass(QPainter& p, const QColor& colour) {
    p.drawLine(QPointF(6, 3), QPointF(18, 3));
    p.drawLine(QPointF(6, 21), QPointF(18, 21));
    QPainterPath glass;
    glass.moveTo(7, 3);
    glass.cubicTo(7, 9, 12, 10, 12, 12);
    glass.cubicTo(12, 14, 7, 15, 7, 21);
    glass.moveTo(17, 3);
    glass.cubicTo(17, 9, 12, 10, 12, 12);
    glass.cubicTo(12, 14, 17, 15, 17, 21);
    p.drawPath(glass);
    // The brush and the missing pen stay set on the painter, so this filled ellipse has to come
    // last.
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 18.5), 3, 1.6);
}

void drawBin(QPainter& p) {
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    p.drawPolyline(QList<QPointF>{{9.5, 6.5}, {10.5, 3.5}, {13.5, 3.5}, {14.5, 6.5}});
    p.drawPolyline(QList<QPointF>{{6, 6.5}, {7.2, 20}, {16.8, 20}, {18, 6.5}});
    p.drawLine(QPointF(10, 10), QPointF(10.4, 16.5));
    p.drawLine(QPointF(14, 10), QPointF(13.6, 16.5));
}

}  // namespace

QIcon SettingsGlyph::icon(Kind kind, const QColor& colour) {
    return icon(kind, colour, 0, Qt::LeftToRight);
}

QIcon SettingsGlyph::icon(Kind kind, const QColor& colour, int gap, Qt::LayoutDirection direction) {
    // Drawn on a 24 x 24 grid at twice the size, sharp on dense screens.
    QPixmap pixmap(QSize(24 + gap, 24) * 2);
    // Lets the painter work in grid units: a gap of 8 makes a pixmap of 64 by 48 pixels, addressed
    // as 32 by 24.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (direction == Qt::RightToLeft) {
        // Moves the origin to the right edge before x is flipped. With a gap of 8, grid x 0 lands
        // at 32 and 24 at 8, which leaves the gap on the left.
        p.translate(24 + gap, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
        case Kind::Speaker:
            drawSpeaker(p, colour);
            break;
        case Kind::Hourglass:
            drawHourglass(p, colour);
            break;
        case Kind::Bin:
            drawBin(p);
            break;
    }
    p.end();
    return QIcon(pixmap);
}
