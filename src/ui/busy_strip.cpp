/*
 * Sets up a progress bar whose range of 0 to 0 makes Qt show it as busy, without a value.
 */
#include "ui/busy_strip.h"

#include "ui/pos_theme.h"

BusyStrip::BusyStrip(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 0);
    setTextVisible(false);
    setFixedHeight(4);
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("BusyStrip { border: none; background: @outlineVariant; }"
                       "BusyStrip::chunk { background: @primary; }")));
}
