#include "ui/classic_canvas.h"

#include "ui/classic_theme.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

ClassicCanvas::ClassicCanvas(Fit fit, QWidget* parent)
    : DesignSurface(kDesignSize, fit, parent),
      m_base(ClassicSprite::named(QStringLiteral("pos_base.png"))) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A fixed drawing with Portuguese texts: never mirrored, whatever the
    // interface's direction.
    setLayoutDirection(Qt::LeftToRight);
    QPalette palette = this->palette();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, ClassicTheme::text());
    }
    setPalette(palette);
}

void ClassicCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF area = this->area();
    // Decoded once per process and scaled once per size, for every canvas: a
    // full-window smooth scale costs more than everything drawn over it.
    const qreal ratio = devicePixelRatioF();
    const QPixmap base = m_base.stretched((area.size() * ratio).toSize(), ratio);
    // An opaque picture hides whatever lies under it: the surround is filled
    // only where the picture does not wholly cover the pixels.
    const QRect covered =
        base.hasAlphaChannel()
            ? QRect()
            : QRect(QPoint(int(std::ceil(area.left())), int(std::ceil(area.top()))),
                    QPoint(int(std::floor(area.right())) - 1, int(std::floor(area.bottom())) - 1));
    // Rectangle by rectangle of what needs painting: under a clip of several
    // rectangles the whole picture would go through the clip's spans.
    for (const QRect& dirty : event->region()) {
        painter.setClipRect(dirty);
        for (const QRect& surround : QRegion(dirty).subtracted(covered)) {
            painter.fillRect(surround, ClassicTheme::surround());
        }
        const QRectF shown = QRectF(dirty).intersected(area);
        if (!shown.isEmpty()) {
            painter.drawPixmap(
                shown, base,
                QRectF((shown.topLeft() - area.topLeft()) * ratio, shown.size() * ratio));
        }
    }
}

void ClassicCanvas::showEvent(QShowEvent* event) {
    DesignSurface::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
