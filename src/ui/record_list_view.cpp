#include "ui/record_list_view.h"

#include "ui/record_delegate.h"
#include "ui/scroll_into_view.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace {

// The room kept around a row brought into a page's sight.
constexpr int kRevealMargin = 8;

bool opensRow(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Select;
}

}  // namespace

RecordListView::RecordListView(QWidget* parent) : CentredListView(QWIDGETSIZE_MAX, 0, parent) {
    setUniformItemSizes(true);
    setDragEnabled(false);
}

void RecordListView::setRecordDelegate(RecordDelegate* delegate) {
    m_delegate = delegate;
    setItemDelegate(delegate);
}

void RecordListView::setTiles(int maxWidth, int gap, qreal aspect) {
    m_tileMaxWidth = maxWidth;
    m_tileGap = gap;
    m_tileAspect = aspect;
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    placeTiles();
}

void RecordListView::placeViewport() {
    // Every cell holds a tile and the gap at its end. The viewport reaches a
    // gap past the view's end, so that the last tile of a row ends at the
    // view's edge and its gap is out of sight; and a pixel more, as a row
    // that fills its width to the last pixel wraps.
    const int overhang = tiled() ? -m_tileGap - 1 : 0;
    const QMargins margins = layoutDirection() == Qt::RightToLeft ? QMargins(overhang, 0, 0, 0)
                                                                  : QMargins(0, 0, overhang, 0);
    if (viewportMargins() != margins) {
        setViewportMargins(margins);
    }
}

void RecordListView::changeEvent(QEvent* event) {
    CentredListView::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        placeViewport();
    }
}

// width is the viewport's, a gap and a pixel wider than the view.
int RecordListView::columnsFor(int width) const {
    return std::max(1, int(std::ceil(double(width - 1) / (m_tileMaxWidth + m_tileGap))));
}

int RecordListView::cellWidth(int width) const {
    return std::max(1, (width - 1) / columnsFor(width));
}

QSize RecordListView::tileFor(int width) const {
    const int tile = std::max(1, cellWidth(width) - m_tileGap);
    return {tile, int(std::lround(tile / m_tileAspect))};
}

QSize RecordListView::tileSize() const {
    return tileFor(itemWidth());
}

QRect RecordListView::tileRect(const QRect& cell) const {
    const QSize tile = tileSize();
    const int left =
        layoutDirection() == Qt::RightToLeft ? cell.right() + 1 - tile.width() : cell.left();
    return {left, cell.top(), tile.width(), tile.height()};
}

void RecordListView::placeTiles() {
    if (!tiled()) {
        return;
    }
    placeViewport();
    const int width = itemWidth();
    setGridSize({cellWidth(width), tileFor(width).height() + m_tileGap});
}

void RecordListView::setFitsRows(bool fits) {
    m_fitsRows = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(sizePolicy().horizontalPolicy(),
                  fits ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    updateGeometry();
}

int RecordListView::contentRows(int width) const {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (!tiled()) {
        return rows;
    }
    const int columns = columnsFor(width);
    return (rows + columns - 1) / columns;
}

int RecordListView::rowsHeight(int width) const {
    if (!model() || !m_delegate) {
        return 0;
    }
    const int rows = contentRows(width);
    if (rows == 0) {
        return 0;
    }
    if (tiled()) {
        return rows * (tileFor(width).height() + m_tileGap);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, width, 0);
    if (uniformItemSizes()) {
        return rows * m_delegate->sizeHint(option, model()->index(0, 0, rootIndex())).height();
    }
    int height = 0;
    for (int row = 0; row < rows; ++row) {
        height += m_delegate->sizeHint(option, model()->index(row, 0, rootIndex())).height();
    }
    return height;
}

int RecordListView::heightForWidth(int width) const {
    const QMargins frame = contentsMargins() + viewportMargins();
    return rowsHeight(width - frame.left() - frame.right()) + frame.top() + frame.bottom();
}

QSize RecordListView::sizeHint() const {
    if (!m_fitsRows) {
        return CentredListView::sizeHint();
    }
    const int wide = std::max(width(), CentredListView::sizeHint().width());
    return {wide, heightForWidth(wide)};
}

QSize RecordListView::minimumSizeHint() const {
    return m_fitsRows ? QSize(0, 0) : CentredListView::minimumSizeHint();
}

void RecordListView::setModel(QAbstractItemModel* model) {
    CentredListView::setModel(model);
    if (!model) {
        return;
    }
    // A page that holds the list whole makes room for the rows it now has.
    const auto fit = [this] {
        if (m_fitsRows) {
            updateGeometry();
        }
    };
    connect(model, &QAbstractItemModel::modelReset, this, fit);
    connect(model, &QAbstractItemModel::layoutChanged, this, fit);
    connect(model, &QAbstractItemModel::rowsInserted, this, fit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, fit);
}

void RecordListView::reveal(int row) {
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) {
        return;
    }
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (!m_fitsRows) {
        scrollTo(index, QAbstractItemView::EnsureVisible);
        return;
    }
    // A row just added may lie past the list's old end: the page makes room
    // for it first. A list held shorter than its rows scrolls to it itself.
    QScrollArea* area = ScrollIntoView::settle(this);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    if (!area) {
        return;
    }
    // The page stays where it is for a row in its sight: what a finger is on
    // stays under it.
    const QRect shown = visualRect(index);
    const QRect inPage(viewport()->mapTo(area->viewport(), shown.topLeft()), shown.size());
    if (area->viewport()->rect().contains(inPage)) {
        return;
    }
    const QPoint centre = viewport()->mapTo(area->widget(), shown.center());
    area->ensureVisible(centre.x(), centre.y(), kRevealMargin + shown.width() / 2,
                        kRevealMargin + shown.height() / 2);
}

int RecordListView::partAt(const QModelIndex& index, const QPoint& point) const {
    if (!index.isValid() || !m_delegate) {
        return kNoPart;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = paintedRect(index);
    return m_delegate->partAt(option, index, point);
}

QRect RecordListView::paintedRect(const QModelIndex& index) const {
    QRect rect = visualRect(index);
    const QSize content = contentsSize();
    if (flow() == QListView::TopToBottom) {
        rect.setWidth(
            std::min(std::max(viewport()->width(), content.width()) - 2 * spacing(), rect.width()));
    } else {
        rect.setHeight(std::min(std::max(viewport()->height(), content.height()) - 2 * spacing(),
                                rect.height()));
    }
    return rect;
}

void RecordListView::updateRow(int row) {
    if (row >= 0 && model() && row < model()->rowCount(rootIndex())) {
        viewport()->update(visualRect(model()->index(row, 0, rootIndex())));
    }
}

void RecordListView::press(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    const int part = partAt(index, point);
    if (m_keyboardFocus) {
        m_keyboardFocus = false;
        updateRow(currentIndex().row());
    }
    updateRow(m_pressedRow);
    m_pressedRow = part == kNoPart ? -1 : index.row();
    m_pressedPart = part;
    // The keyboard goes on from the row pressed, as in any list.
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    updateRow(m_pressedRow);
}

void RecordListView::release() {
    const int row = m_pressedRow;
    m_pressedRow = -1;
    m_pressedPart = kNoPart;
    updateRow(row);
}

void RecordListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press(event->position().toPoint());
    event->accept();
}

void RecordListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double tap is one more tap, as on a button.
    mousePressEvent(event);
}

void RecordListView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedRow < 0) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // A finger that slides off what it pressed taps nothing.
    if (index.row() != m_pressedRow || partAt(index, point) != m_pressedPart) {
        release();
    }
    event->accept();
}

void RecordListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const int row = m_pressedRow;
    const int part = m_pressedPart;
    const bool tap = row >= 0 && index.row() == row && partAt(index, point) == part;
    release();
    event->accept();
    if (tap) {
        emit tapped(row, part);
    }
}

void RecordListView::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    CentredListView::focusInEvent(event);
}

void RecordListView::keyPressEvent(QKeyEvent* event) {
    if (!m_keyboardFocus) {
        m_keyboardFocus = true;
        updateRow(currentIndex().row());
    }
    const QModelIndex current = currentIndex();
    if (opensRow(event->key()) && event->modifiers() == Qt::NoModifier && current.isValid()) {
        event->accept();
        emit tapped(current.row(), kRowPart);
        return;
    }
    CentredListView::keyPressEvent(event);
}

void RecordListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    CentredListView::currentChanged(current, previous);
    // The keyboard's row stays in sight also when the page scrolls the list.
    // A tap scrolls nothing: the row pressed stays under the finger.
    if (m_fitsRows && current.isValid() && showsFocus()) {
        reveal(current.row());
    }
}

void RecordListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    // The rows changed are drawn again and nothing else: Qt's list would
    // paint its whole viewport, every tile for the one table typed. A screen
    // reader is told of the change the way Qt tells it.
    const bool rowsOfTheList = topLeft.isValid() && bottomRight.isValid() &&
                               topLeft.parent() == rootIndex() &&
                               bottomRight.parent() == rootIndex();
    if (!rowsOfTheList || QAccessible::isActive()) {
        CentredListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (!isVisible()) {
        return;
    }
    const QRect shown = viewport()->rect();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QRect rect = visualRect(model()->index(row, 0, rootIndex()));
        if (rect.intersects(shown)) {
            viewport()->update(rect);
        }
    }
}

void RecordListView::paintEvent(QPaintEvent* event) {
    // Qt's list paints every row in the bounds of what is due: two rows far
    // apart (the table typed before and the one typed now) would paint all
    // the rows between them. Here each row that meets a part due is painted,
    // once.
    if (!model() || !m_delegate) {
        CentredListView::paintEvent(event);
        return;
    }
    const int count = model()->rowCount(rootIndex());
    const auto rectOf = [this](int row) { return visualRect(model()->index(row, 0, rootIndex())); };
    QList<int> rows;
    for (const QRect& due : event->region()) {
        // Rows run down the view in their order: the first one not above the part due.
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (rectOf(middle).bottom() < due.top()) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        for (int row = low; row < count; ++row) {
            const QRect rect = rectOf(row);
            if (rect.top() > due.bottom()) {
                break;
            }
            if (rect.intersects(due) && !rows.contains(row)) {
                rows.append(row);
            }
        }
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    QPainter painter(viewport());
    // As Qt's list paints: pictures scaled smoothly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const int row : std::as_const(rows)) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = paintedRect(index);
        option.state = base;
        if (selectionModel() && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (focused && index == current) {
            option.state |= QStyle::State_HasFocus;
        }
        m_delegate->paint(&painter, option, index);
    }
}

void RecordListView::resizeEvent(QResizeEvent* event) {
    CentredListView::resizeEvent(event);
    placeTiles();
}
