/*
 * Adjusts a row's style option after the base class has filled it, when its text runs against the
 * row's direction.
 */
#include "ui/text_run_item_delegate.h"

#include "ui/text_run.h"

#include <QStyle>

void TextRunItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const Qt::LayoutDirection own = TextRun::directionOf(option->text);
    if (own == option->direction) {
        return;
    }
    // The side the row's direction puts the text on, named as it shows.
    const Qt::Alignment side =
        QStyle::visualAlignment(option->direction, option->displayAlignment) &
        Qt::AlignHorizontal_Mask;
    // Uses the side worked out under the old direction: left alignment in a right-to-left row
    // became right, and AlignAbsolute keeps it there.
    option->displayAlignment =
        (option->displayAlignment & ~Qt::AlignHorizontal_Mask) | side | Qt::AlignAbsolute;
    option->direction = own;
}
