/*
 * Paints a checkable button as a track with a knob, working out its looks anew at each paint. The
 * base class does the toggling; paintEvent() only reads the checked, enabled and focus states and
 * the layout direction. No position is stored, so the knob jumps from one end to the other.
 */
#include "ui/toggle_switch.h"

#include "ui/pos_theme.h"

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
    // 52 + 8 = 60 leaves 4 pixels on each side of the track, room for the focus ring, which
    // reaches 3 pixels out: 2 of offset and half of its 2 pixel pen.
    return {kTrackWidth + 8, PosTheme::minimumTouch};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0),
                       QSizeF(kTrackWidth, kTrackHeight));
    const bool on = isChecked();
    using Colour = PosTheme::Colour;
    Colour trackRole = on ? Colour::primary : Colour::control;
    if (!isEnabled()) {
        trackRole = on ? Colour::disabledPrimary : Colour::outlineVariant;
    }
    const QColor trackColour = PosTheme::colour(trackRole);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour);
    p.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 6;
    // On, the knob stands at the end the interface reads towards.
    const bool atRight = on != isRightToLeft();
    // In a widget 60 wide the track runs from 4 to 56 and the knob is 24 wide, so x is 56 - 3 - 24
    // = 29 at the right end and 4 + 3 = 7 at the left.
    const qreal x = atRight ? track.right() - 3 - knob : track.left() + 3;
    p.setBrush(PosTheme::colour(Colour::onPrimary));
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(PosTheme::colour(Colour::focusRing), 2));
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2.0 + 2,
                          kTrackHeight / 2.0 + 2);
    }
}
