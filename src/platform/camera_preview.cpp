/*
 * Paints either a camera picture or a centred notice, depending on the unavailable flag. The
 * setters only store state and ask for a repaint; the drawing happens in paintEvent(), which
 * leaves the picture to paintPicture() for subclasses to fill in.
 */
#include "platform/camera_preview.h"

#include <QPainter>

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the widget before painting, so paintEvent() must cover every pixel
    // itself, as its fillRect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CameraPreview::setUnavailable(bool unavailable) {
    if (m_unavailable != unavailable) {
        m_unavailable = unavailable;
        update();
    }
}

void CameraPreview::setNotice(const QPixmap& icon, const QString& text) {
    m_noticeIcon = icon;
    m_noticeText = text;
    update();
}

void CameraPreview::paintPicture(QPainter&) {}

void CameraPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The page behind the picture decides its ground; the frame covers it.
    painter.fillRect(rect(), palette().window());
    if (!m_unavailable) {
        paintPicture(painter);
        return;
    }
    // The size in logical pixels: an icon of 96 pixels at a device ratio of 2 takes up 48 here.
    const QSize iconSize = m_noticeIcon.deviceIndependentSize().toSize();
    const int gap = 12;
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height();
    // Icon, gap and text are centred as one block. With a height of 200, an icon of 48 and a line
    // of 16, top is (200 - 48 - 12 - 16) / 2 = 62 and the text starts at 122.
    const int top = (height() - iconSize.height() - gap - textHeight) / 2;
    painter.drawPixmap(QPoint((width() - iconSize.width()) / 2, top), m_noticeIcon);
    painter.setPen(palette().color(QPalette::WindowText));
    // The notice reads in its own direction, not in the interface's.
    painter.setLayoutDirection(m_noticeText.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(QRect(8, top + iconSize.height() + gap, width() - 16, textHeight),
                     Qt::AlignCenter, m_noticeText);
}
