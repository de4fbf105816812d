/*
 * Makes a push button take its size from the layout set on it, where QPushButton would measure
 * just its own text and icon. Without a layout the size hints are QPushButton's own.
 */
#include "ui/card_button.h"

#include "ui/pos_theme.h"

#include <QLayout>

CardButton::CardButton(const QString& name, Look look, QWidget* parent) : QPushButton(parent) {
    setObjectName(name);
    const QString colours =
        look == Look::accent
            ? QStringLiteral("background: @accentSurface; border: 1px dashed @accentOutline;")
            : QStringLiteral("background: @surface; border: 1px solid @outlineVariant;");
    // The object name limits the border and background to the card, so the labels inside do not
    // get them.
    setStyleSheet(PosTheme::styleSheet(
        QStringLiteral("#%1 { %2 border-radius: 12px; padding: 0; text-align: left; }"
                       " #%1:pressed { background: @primaryContainer; }")
            .arg(name, colours)));
    setCursor(Qt::PointingHandCursor);
    // QPushButton's default policy fixes the height, which would keep the card from growing with
    // wrapped labels.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize CardButton::sizeHint() const {
    return layout() ? layout()->sizeHint().expandedTo({0, PosTheme::minimumTouch})
                    : QPushButton::sizeHint();
}

QSize CardButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize().expandedTo({0, PosTheme::minimumTouch})
                    : QPushButton::minimumSizeHint();
}

bool CardButton::hasHeightForWidth() const {
    return layout() && layout()->hasHeightForWidth();
}

int CardButton::heightForWidth(int width) const {
    // Needs a layout, so it is to be called only once hasHeightForWidth() has answered true.
    return std::max(PosTheme::minimumTouch, layout()->totalHeightForWidth(width));
}
