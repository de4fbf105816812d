#include "ui/pos_style.h"

#include "ui/text_run.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// Between a button's icon and its text, as the toolkit's size hint counts it.
constexpr int kIconSpacing = 4;

// What the button would hand its style to draw itself (QPushButton's own
// option, which it keeps to itself).
QStyleOptionButton optionOf(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.features = QStyleOptionButton::None;
    if (button.isFlat()) {
        option.features |= QStyleOptionButton::Flat;
    }
    if (button.autoDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    if (button.isDefault()) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    if (button.isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    if (button.isChecked()) {
        option.state |= QStyle::State_On;
    }
    if (!button.isFlat() && !button.isDown()) {
        option.state |= QStyle::State_Raised;
    }
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    return option;
}

}  // namespace

PosStyle::PosStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PosStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                            const QPalette& palette, bool enabled, const QString& text,
                            QPalette::ColorRole textRole) const {
    // The side the label stands at stays the one the caller meant, read in
    // the painter's direction as the toolkit reads it; the label's own
    // direction only orders its characters.
    const Qt::Alignment side = QStyle::visualAlignment(
        painter->layoutDirection(), Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    const Qt::LayoutDirection before = painter->layoutDirection();
    painter->setLayoutDirection(TextRun::directionOf(text));
    QProxyStyle::drawItemText(
        painter, rect, (flags & ~int(Qt::AlignHorizontal_Mask)) | int(side | Qt::AlignAbsolute),
        palette, enabled, text, textRole);
    painter->setLayoutDirection(before);
}

void PosStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (qobject_cast<QPushButton*>(widget)) {
        widget->installEventFilter(this);
    }
}

void PosStyle::unpolish(QWidget* widget) {
    if (qobject_cast<QPushButton*>(widget)) {
        widget->removeEventFilter(this);
    }
    QProxyStyle::unpolish(widget);
}

bool PosStyle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && mended(*button)) {
            paintMirrored(*button);
            return true;
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

// A plain push button (a subclass paints itself) with an icon and a text, laid
// out right to left, without a menu's arrow.
bool PosStyle::mended(const QPushButton& button) {
    return button.metaObject() == &QPushButton::staticMetaObject && button.isRightToLeft() &&
           !button.icon().isNull() && !button.text().isEmpty() && !button.menu();
}

void PosStyle::paintMirrored(QPushButton& button) {
    const QStyleOptionButton option = optionOf(button);
    QStylePainter painter(&button);
    // The widget's own style: the style sheet's, which draws the frame by its rules.
    const QStyle* style = button.style();
    style->drawControl(CE_PushButtonBevel, &option, &painter, &button);

    const bool enabled = option.state & State_Enabled;
    QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (option.state & State_HasFocus)) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (option.state & State_On) ? QIcon::On : QIcon::Off;
    const QRect contents = style->subElementRect(SE_PushButtonContents, &option, &button);
    const QSize icon = option.icon.actualSize(option.iconSize, mode, state);
    const int textWidth =
        option.fontMetrics.boundingRect(contents, Qt::TextShowMnemonic, option.text).width();
    // The left-to-right layout, centred as a whole with the icon first, then
    // its mirror image.
    const int labelWidth = icon.width() + kIconSpacing + textWidth;
    const QRect iconLeftToRight(contents.x() + (contents.width() - labelWidth) / 2,
                                contents.y() + (contents.height() - icon.height()) / 2,
                                icon.width(), icon.height());
    const QRect textLeftToRight(iconLeftToRight.right() + 1 + kIconSpacing, contents.y(), textWidth,
                                contents.height());
    QRect iconRect = visualRect(Qt::RightToLeft, contents, iconLeftToRight);
    QRect textRect = visualRect(Qt::RightToLeft, contents, textLeftToRight);
    if (option.state & (State_On | State_Sunken)) {
        const QPoint shift(style->pixelMetric(PM_ButtonShiftHorizontal, &option, &button),
                           style->pixelMetric(PM_ButtonShiftVertical, &option, &button));
        iconRect.translate(shift);
        textRect.translate(shift);
    }
    option.icon.paint(&painter, iconRect, Qt::AlignCenter, mode, state);
    // The text alone, centred in its place, in the colours and font of the
    // sheet's rule for the button.
    QStyleOptionButton text = option;
    text.icon = QIcon();
    text.rect = textRect.adjusted(-kIconSpacing, 0, kIconSpacing, 0);
    text.state &= ~(State_On | State_Sunken);
    style->drawControl(CE_PushButtonLabel, &text, &painter, &button);

    if (option.state & State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(SE_PushButtonFocusRect, &option, &button);
        style->drawPrimitive(PE_FrameFocusRect, &focus, &painter, &button);
    }
}
