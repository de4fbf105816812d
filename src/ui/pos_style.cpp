#include "ui/pos_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

// Between a button's icon and its text, as the toolkit's size hint counts it.
constexpr int kIconSpacing = 4;

}  // namespace

PosStyle::PosStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PosStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButtonLabel || !button || button->direction != Qt::RightToLeft ||
        button->icon.isNull() || button->text.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = button->state & State_Enabled;
    QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (button->state & State_HasFocus)) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
    const int flags = Qt::AlignVCenter | Qt::AlignRight | Qt::TextShowMnemonic |
                      (styleHint(SH_UnderlineShortcut, button, widget) ? 0 : Qt::TextHideMnemonic);
    const QRect area = button->rect;
    const QSize icon = button->iconSize;
    const int textWidth = button->fontMetrics.boundingRect(area, flags, button->text).width();
    // Centred as a whole, the text first from the left: the icon leads on the right.
    const int left = area.x() + (area.width() - (textWidth + kIconSpacing + icon.width())) / 2;
    QRect textRect(left, area.y(), textWidth, area.height());
    QRect iconRect(left + textWidth + kIconSpacing, area.y() + (area.height() - icon.height()) / 2,
                   icon.width(), icon.height());
    if (button->state & (State_On | State_Sunken)) {
        const QPoint shift(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                           pixelMetric(PM_ButtonShiftVertical, option, widget));
        textRect.translate(shift);
        iconRect.translate(shift);
    }
    button->icon.paint(painter, iconRect, Qt::AlignCenter, mode, state);
    drawItemText(painter, textRect.intersected(area), flags, button->palette, enabled, button->text,
                 QPalette::ButtonText);
}
