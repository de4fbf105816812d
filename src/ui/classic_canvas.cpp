#include "ui/classic_canvas.h"

#include "ui/classic_theme.h"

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

void ClassicCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = this->area();
    painter.fillRect(rect(), ClassicTheme::surround());
    // Scaled once per size: a full-window smooth scale on every paint would
    // cost more than everything drawn over it.
    const QSize device = (area.size() * devicePixelRatioF()).toSize();
    if (m_scaledBase.size() != device && !m_base.isNull()) {
        m_scaledBase = m_base.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledBase.setDevicePixelRatio(devicePixelRatioF());
    }
    painter.drawPixmap(area.topLeft(), m_scaledBase);
}

void ClassicCanvas::showEvent(QShowEvent* event) {
    DesignSurface::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}
