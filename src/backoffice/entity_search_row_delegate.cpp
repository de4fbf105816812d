/*
 * Paints the rows of the entity search and turns taps on them into signals. Painting and tap
 * handling both take the button's place from buttonRect(), so the area that answers as the button
 * is the one drawn. No state is kept between events: a left release inside a row is enough to emit
 * one of the two signals, with the row number as its argument.
 */
#include "backoffice/entity_search_row_delegate.h"

#include "backoffice/entity_search_list_model.h"
#include "ui/pos_theme.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 40;
constexpr int kCodeWidth = 72;
constexpr int kMargin = 12;

}  // namespace

// Centres the button vertically and puts it 12 px from the trailing edge. In a row of 400 by 68 at
// the origin it stands at top (68 - 40) / 2 = 14 and left 400 - 12 - 112 = 276, or at left 12 when
// the layout runs right to left. QRect::right() is the last pixel inside, hence the + 1.
QRect EntitySearchRowDelegate::buttonRect(const QRect& row, Qt::LayoutDirection direction) {
    const int top = row.top() + (row.height() - kButtonHeight) / 2;
    const int left = direction == Qt::RightToLeft ? row.left() + kMargin
                                                  : row.right() + 1 - kMargin - kButtonWidth;
    return {left, top, kButtonWidth, kButtonHeight};
}

void EntitySearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    using Colour = PosTheme::Colour;
    // The pen, brush, font and render hint set below must not leak into what the view draws next
    // with this painter; restore() at the end undoes them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    painter->fillRect(row, PosTheme::colour(Colour::surface));
    painter->setPen(PosTheme::colour(Colour::outlineVariant));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    const QRect button = buttonRect(row, direction);
    const int textLeft = direction == Qt::RightToLeft ? button.right() + kMargin : row.left();
    const int textRight = direction == Qt::RightToLeft ? row.right() : button.left() - kMargin;
    // What the button leaves over, shared between code and body. In the 400 px row, left to right,
    // it is 264 px wide: the code gets 12 to 71, the body the last 264 - 72 - 12 = 180 px, from 84
    // on.
    const QRect text(textLeft, row.top(), textRight - textLeft, row.height());
    const QRect code =
        QStyle::alignedRect(direction, Qt::AlignLeft, QSize(kCodeWidth, row.height()), text)
            .adjusted(kMargin, 0, 0, 0);
    const QRect body = QStyle::alignedRect(
        direction, Qt::AlignRight, QSize(text.width() - kCodeWidth - kMargin, row.height()), text);

    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(PosTheme::colour(Colour::primary));
    // Has to measure the very font that is drawn, or the ellipsis would fall in the wrong place;
    // the VAT number gets metrics of its own below for the same reason.
    const QFontMetrics bold(font);
    painter->drawText(code, Qt::AlignVCenter | Qt::AlignLeading,
                      bold.elidedText(index.data(EntitySearchListModel::CodeRole).toString(),
                                      Qt::ElideRight, code.width()));

    // The name sits at the bottom of the upper half and the VAT number at the top of the lower
    // one, so they meet around the middle. In a 68 px row the name has 4 to 33 and the VAT number
    // 36 to 63.
    const int half = row.height() / 2;
    painter->setPen(PosTheme::colour(Colour::onSurface));
    painter->drawText(QRect(body.left(), row.top() + 4, body.width(), half - 4),
                      Qt::AlignBottom | Qt::AlignLeading,
                      bold.elidedText(index.data(EntitySearchListModel::NameRole).toString(),
                                      Qt::ElideRight, body.width()));
    font.setBold(false);
    painter->setFont(font);
    painter->setPen(PosTheme::colour(Colour::secondaryText));
    const QFontMetrics plain(font);
    painter->drawText(QRect(body.left(), row.top() + half + 2, body.width(), half - 6),
                      Qt::AlignTop | Qt::AlignLeading,
                      plain.elidedText(index.data(EntitySearchListModel::VatNumberRole).toString(),
                                       Qt::ElideRight, body.width()));

    painter->setPen(Qt::NoPen);
    painter->setBrush(PosTheme::colour(Colour::primary));
    painter->drawRoundedRect(button, 8, 8);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(PosTheme::colour(Colour::onPrimary));
    painter->drawText(button, Qt::AlignCenter, u"Usar NIF"_s);
    painter->restore();
}

QSize EntitySearchRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

bool EntitySearchRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                          const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    // Only the release acts. Presses and moves are reported as not handled, which leaves them to
    // the view.
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A release that ends outside the row asks for nothing.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) {
        return false;
    }
    if (buttonRect(option.rect, option.direction).contains(mouse->position().toPoint())) {
        emit useRequested(index.row());
    } else {
        emit openRequested(index.row());
    }
    return true;
}
