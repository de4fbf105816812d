#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The look of the fixed classic sales canvas: its named colours, its text
// style and the fonts it is drawn with. The sprites under assets/classic/
// carry the button colours; these are the colours drawn in code.
namespace ClassicTheme {

// The family the canvas asks for; Liberation Sans stands in for it, with the
// same metrics on every machine.
inline const QString kFamily = QStringLiteral("Arial");
inline const QString kMonoFamily = QStringLiteral("Liberation Mono");
// Text style of the canvas, in design pixels.
inline constexpr int kTextSize = 13;
inline constexpr qreal kLineHeight = 1.15;
inline constexpr qreal kButtonLineHeight = 1.12;
inline constexpr qreal kButtonRadius = 4;

// Every text on the canvas.
inline QColor text() {
    return QColor(0x2e, 0x3d, 0x4f);
}
// Around the canvas where the window's shape leaves room.
inline QColor surround() {
    return QColor(0x2b, 0x2f, 0x33);
}
// Labels drawn over a sprite, and the shadow that lifts them off it.
inline QColor buttonLabel() {
    return QColor(0xff, 0xff, 0xff);
}
inline QColor buttonLabelShadow() {
    return QColor(0x10, 0x1c, 0x2a, 0x73);
}
// The flash that follows a finger on a sprite button.
inline QColor ripple() {
    return QColor(0xff, 0xff, 0xff, 0x5c);
}
// The icons of a tile's picture while it loads and when it cannot be shown.
inline QColor pictureIcon() {
    return QColor(0xff, 0xff, 0xff, 0xd0);
}
// The white boxes of the canvas: text fields and the values they frame.
inline QColor field() {
    return QColor(0xff, 0xff, 0xff);
}
// Laid over the controls of a screen that ignores their taps while it works:
// the panels' white, letting the controls show through faded.
inline QColor busyVeil() {
    return QColor(0xfb, 0xfc, 0xfd, 0xa8);
}
// The thin rules between the canvas' sections.
inline QColor rule() {
    return QColor(0x9a, 0xa6, 0xb2);
}
// A row of a list drawn on the canvas, and the same row under a finger.
inline QColor listRow() {
    return QColor(0xf7, 0xf9, 0xfb);
}
inline QColor listRowPressed() {
    return QColor(0xdc, 0xe6, 0xf0);
}
// The brand header's background, top to bottom.
inline QColor brandGradientTop() {
    return QColor(0xf4, 0xf6, 0xf8);
}
inline QColor brandGradientBottom() {
    return QColor(0xd9, 0xde, 0xe4);
}
// The keypad's hint: a dark tip with white text over the fields.
inline QColor hintTip() {
    return QColor(0x1f, 0x29, 0x33, 0xe6);
}
inline QColor hintText() {
    return QColor(0xff, 0xff, 0xff);
}
// The brand's round badge, and the letter on it.
inline QColor zivizidiBadge() {
    return QColor(0xc6, 0x28, 0x4b);
}
inline QColor badgeLetter() {
    return QColor(0xff, 0xff, 0xff);
}
inline QColor vuzuzorWord() {
    return QColor(0x1f, 0x5f, 0xa8);
}

// A canvas font of `pixels` design pixels; the first registers the fonts.
QFont font(qreal pixels, bool bold = false, bool italic = false);

// Registers the bundled Liberation fonts and maps "Arial" onto Liberation
// Sans; false when a font asset is missing. Safe to call more than once.
bool registerFonts();

}  // namespace ClassicTheme
