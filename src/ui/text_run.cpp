/*
 * Draws a text under the direction its own letters give, then restores the painter's former
 * direction, so that later drawing with the same painter is not affected.
 */
#include "ui/text_run.h"

#include <QPainter>

Qt::LayoutDirection TextRun::directionOf(QStringView text) {
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void TextRun::draw(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    const Qt::LayoutDirection before = painter.layoutDirection();
    painter.setLayoutDirection(directionOf(text));
    painter.drawText(box, flags | Qt::AlignAbsolute, text);
    painter.setLayoutDirection(before);
}
