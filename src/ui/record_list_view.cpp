#include "ui/record_list_view.h"

#include "ui/record_delegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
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
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(holder);
        if (area && area->widget() && area->widget()->isAncestorOf(this)) {
            const QRect shown = visualRect(index);
            const QPoint centre = viewport()->mapTo(area->widget(), shown.center());
            area->ensureVisible(centre.x(), centre.y(), kRevealMargin + shown.width() / 2,
                                kRevealMargin + shown.height() / 2);
            return;
        }
    }
}

int RecordListView::partAt(const QModelIndex& index, const QPoint& point) const {
    if (!index.isValid() || !m_delegate) {
        return kNoPart;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->partAt(option, index, point);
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
    if (m_fitsRows && current.isValid() && hasFocus()) {
        reveal(current.row());
    }
}

void RecordListView::resizeEvent(QResizeEvent* event) {
    CentredListView::resizeEvent(event);
    placeTiles();
}
