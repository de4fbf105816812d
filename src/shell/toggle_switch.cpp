/*
 * Paints a checkable button as a sliding switch. The checked state, clicks and keys are left to
 * QAbstractButton; the code here only fixes the size and draws the track, the knob and the focus
 * ring.
 */
#include "shell/toggle_switch.h"

#include <QPainter>

namespace {

constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 30;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    // With the fixed size policy this is the actual size, 60 by 44. The margin round the 52 by 30
    // track leaves room for the focus ring, which reaches 3 pixels beyond it.
    return {kTrackWidth + 8, 44};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0),
                       QSizeF(kTrackWidth, kTrackHeight));
    const bool on = isChecked();
    QColor trackColour = on ? QColor(0x15, 0x65, 0xc0) : QColor(0xb0, 0xbe, 0xc5);
    // A disabled switch turns grey but still tells on from off, by shade and by knob position.
    if (!isEnabled()) {
        trackColour = on ? QColor(0x90, 0xa4, 0xae) : QColor(0xe0, 0xe4, 0xe7);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    // The knob is 24 wide, with a gap of 3 on each side. In a width of 60 the track runs from 4 to
    // 56, so the knob starts at 7 when off and at 29 when on.
    const qreal knob = kTrackHeight - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x15, 0x65, 0xc0, 90), 2));
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2.0 + 2,
                          kTrackHeight / 2.0 + 2);
    }
}
