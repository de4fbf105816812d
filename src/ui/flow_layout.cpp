/*
 * Breaks its visible items into centred rows, and does so in one place, arrange(), which either
 * measures or also places them. heightForWidth() and setGeometry() both go through it, so the
 * height promised for a width matches the rows later drawn at that width. The layout owns the
 * items it is given until takeAt() hands them back.
 */
#include "ui/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // QLayout leaves its items to the subclass. Deleting a widget's item does not delete the
    // widget, which belongs to its parent.
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // Code that empties a layout takes index 0 until null comes back, so running past the end must
    // be a normal answer.
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        // The largest single item is enough, because rows can break down to one item each.
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // The preferred width is a single row: items 50 and 30 wide with a gap of 8 ask for 88.
        width += hint.width() + (width > 0 ? m_gap : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    // Hidden widgets take no room.
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            items.append(item);
        }
    }
    int top = area.top();
    qsizetype first = 0;
    while (first < items.size()) {
        // The items of this row: as many as fit, at least one.
        int rowWidth = items[first]->sizeHint().width();
        int rowHeight = items[first]->sizeHint().height();
        qsizetype end = first + 1;
        while (end < items.size()) {
            const QSize hint = items[end]->sizeHint();
            // With 200 to fill and a gap of 8, items 90, 90 and 40 wide give 90 + 8 + 90 = 188;
            // the third would make 236 and starts a new row.
            if (rowWidth + m_gap + hint.width() > area.width()) {
                break;
            }
            rowWidth += m_gap + hint.width();
            rowHeight = std::max(rowHeight, hint.height());
            ++end;
        }
        if (apply) {
            // A row wider than the area starts at its left edge instead of at a negative offset.
            int x = area.left() + std::max(0, (area.width() - rowWidth) / 2);
            for (qsizetype i = first; i < end; ++i) {
                const QSize hint = items[i]->sizeHint();
                const QRect logical(x, top + (rowHeight - hint.height()) / 2,
                                    std::min(hint.width(), area.width()), hint.height());
                // Positions are worked out left to right and mirrored here for right-to-left.
                items[i]->setGeometry(QStyle::visualRect(direction, area, logical));
                x += hint.width() + m_gap;
            }
        }
        top += rowHeight + m_gap;
        first = end;
    }
    // Each row added a gap after itself; the last one has nothing below it.
    const int used = top - area.top() - (items.isEmpty() ? 0 : m_gap);
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}
