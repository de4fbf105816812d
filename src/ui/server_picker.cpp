/*
 * Opens the list and paints the box through TouchComboBox, then draws a chevron on top, in a
 * colour that follows the enabled state.
 */
#include "ui/server_picker.h"

#include "ui/pos_theme.h"
#include "ui/touch_combo_box.h"

#include <QPainter>

ServerPicker::ServerPicker(QWidget* parent) : QComboBox(parent) {}

void ServerPicker::showPopup() {
    TouchComboBox::showTouchPopup(*this, m_touchRows);
}

void ServerPicker::paintEvent(QPaintEvent*) {
    TouchComboBox::paintElided(*this, 44);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(PosTheme::colour(isEnabled() ? PosTheme::Colour::mutedText
                                          : PosTheme::Colour::disabledIcon),
             2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // Stands 22 pixels in from the trailing edge: in a box 300 wide, x is 278, or 22 right to
    // left.
    const QPointF centre(isRightToLeft() ? 22 : width() - 22, height() / 2.0);
    painter.drawPolyline(
        QPolygonF({centre + QPointF(-6, -3), centre + QPointF(0, 3), centre + QPointF(6, -3)}));
}
