#include "ui/classic_canvas.h"

#include "ui/classic_theme.h"

#include <QPaintEvent>
#include <QPainter>

ClassicCanvas::ClassicCanvas(Fit fit, QWidget* parent)
    : DesignSurface(kDesignSize, fit, parent),
      m_base(QStringLiteral(":/assets/classic/pos_base.png")) {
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
    // Scaled once per size: a full-window smooth scale on every paint would
    // cost more than everything drawn over it.
    const qreal ratio = devicePixelRatioF();
    const QSize device = (area.size() * ratio).toSize();
    if (m_scaledBase.size() != device && !m_base.isNull()) {
        m_scaledBase = m_base.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledBase.setDevicePixelRatio(ratio);
    }
    // Rectangle by rectangle of what needs painting: under a clip of several
    // rectangles the whole picture would go through the clip's spans.
    for (const QRect& dirty : event->region()) {
        painter.setClipRect(dirty);
        painter.fillRect(dirty, ClassicTheme::surround());
        const QRectF shown = QRectF(dirty).intersected(area);
        if (!shown.isEmpty()) {
            painter.drawPixmap(
                shown, m_scaledBase,
                QRectF((shown.topLeft() - area.topLeft()) * ratio, shown.size() * ratio));
        }
    }
}

void ClassicCanvas::showEvent(QShowEvent* event) {
    DesignSurface::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
