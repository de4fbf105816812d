/*
 * Keeps a list's centred column in step with its viewport. A resize and a change of the column's
 * limits both end in relayoutOnWidthChange, which compares the current widths with those of the
 * last layout and schedules a new one only when one differs. columnRect works out the column from
 * the viewport's current width at each call.
 */
#include "ui/centred_list_view.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace {

// What a scroll area moves for one wheel step.
constexpr int kScrollStep = 20;

}  // namespace

CentredListView::CentredListView(int maxColumnWidth, int sideMargin, QWidget* parent)
    : QListView(parent), m_maxColumnWidth(maxColumnWidth), m_sideMargin(sideMargin) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kScrollStep);
}

void CentredListView::setMaxColumnWidth(int width) {
    setColumn(width, m_sideMargin);
}

void CentredListView::setColumn(int maxWidth, int sideMargin) {
    if (maxWidth == m_maxColumnWidth && sideMargin == m_sideMargin) {
        return;
    }
    m_maxColumnWidth = maxWidth;
    m_sideMargin = sideMargin;
    relayoutOnWidthChange();
}

int CentredListView::itemWidth() const {
    return viewport()->width();
}

int CentredListView::columnWidth() const {
    // The margins come off first, then the cap applies: with a cap of 600 and margins of 16, a
    // viewport 500 wide gives 468 and one 1000 wide gives 600. One narrower than both margins
    // gives 0.
    return std::max(0, std::min(m_maxColumnWidth, itemWidth() - 2 * m_sideMargin));
}

QRect CentredListView::columnRect(const QRect& itemRect) const {
    const int width = columnWidth();
    return {itemRect.left() + (itemRect.width() - width) / 2, itemRect.top(), width,
            itemRect.height()};
}

void CentredListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    relayoutOnWidthChange();
}

void CentredListView::updateGeometries() {
    QListView::updateGeometries();
    // The list would step by its first item's height.
    verticalScrollBar()->setSingleStep(kScrollStep);
}

void CentredListView::relayoutOnWidthChange() {
    const int width = itemWidth();
    const int column = columnWidth();
    if (width == m_laidOutWidth && column == m_laidOutColumn) {
        return;
    }
    const bool columnChanged = column != m_laidOutColumn;
    // Stored before the signal, so a slot that calls setColumn again compares with the new widths.
    m_laidOutWidth = width;
    m_laidOutColumn = column;
    if (columnChanged) {
        emit columnWidthChanged();
    }
    scheduleDelayedItemsLayout();
}
