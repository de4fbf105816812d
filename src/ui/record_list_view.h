#pragma once

#include "ui/centred_list_view.h"

class RecordDelegate;

// The view of the kit's lists: records drawn by a RecordDelegate, one row
// across the view's width (painted in its column, see CentredListView), or
// tiles in a grid. Scrolled by the pixel, a wheel notch as far as in a scroll
// area; or as tall as its rows, so that the page around it scrolls. A tap (press and release on the
// same part of one row) or Return, Enter or Space on the current row says which row and which of
// its parts; a press shows on the row until it is let go.
class RecordListView : public CentredListView {
    Q_OBJECT

  public:
    // What a row is tapped on, besides the parts a delegate adds of its own.
    static constexpr int kNoPart = -1;
    static constexpr int kRowPart = 0;

    explicit RecordListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Only a RecordDelegate draws the rows.
    void setRecordDelegate(RecordDelegate* delegate);
    RecordDelegate* recordDelegate() const { return m_delegate; }

    // Tiles in place of rows: as many columns of at most maxWidth as fit,
    // gap apart both ways, each aspect times as wide as high, growing with
    // the view, the first row at its top and the rows at both its edges. The
    // rect of a tile is its cell (the tile and the gap after it); tileRect()
    // is what is drawn.
    void setTiles(int maxWidth, int gap, qreal aspect);
    bool tiled() const { return m_tileMaxWidth > 0; }
    QSize tileSize() const;
    QRect tileRect(const QRect& cell) const;

    // As tall as its rows at the width it is given, with no scrolling of its
    // own; or, held shorter by a maximum height, scrolling the rows past it.
    void setFitsRows(bool fits);
    bool fitsRows() const { return m_fitsRows; }

    // Brings the row into sight: in this view, and in the scroll area around
    // it when the view fits its rows; that area scrolls only for a row out
    // of its sight.
    void reveal(int row);

    // The row pressed and not yet let go, and on which part; -1 for none.
    int pressedRow() const { return m_pressedRow; }
    int pressedPart() const { return m_pressedPart; }
    // Whether the current row shows the focus: the view has it and the keyboard
    // brought it or moved in the list since the last tap, so that a tap or
    // the focus a page gives on opening leaves the rows as they look.
    bool showsFocus() const { return hasFocus() && m_keyboardFocus; }
    // The rect a row is painted in: its visual rect, no wider (no taller
    // for tiles) than the view's content.
    QRect paintedRect(const QModelIndex& index) const;
    // The part of a row under a point of the viewport; kNoPart beside every row.
    int partAt(const QModelIndex& index, const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_fitsRows; }
    int heightForWidth(int width) const override;

  signals:
    void tapped(int row, int part);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;

  private:
    void press(const QPoint& point);
    void release();
    void updateRow(int row);
    void placeTiles();
    void placeViewport();
    int rowsHeight(int width) const;
    int contentRows(int width) const;
    int columnsFor(int width) const;
    int cellWidth(int width) const;
    QSize tileFor(int width) const;

    RecordDelegate* m_delegate = nullptr;
    int m_tileMaxWidth = 0;
    int m_tileGap = 0;
    qreal m_tileAspect = 1;
    bool m_fitsRows = false;
    int m_pressedRow = -1;
    int m_pressedPart = kNoPart;
    bool m_keyboardFocus = false;
};
