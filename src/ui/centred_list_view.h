#pragma once

#include <QListView>

// A long list of a page: each item spans the view's width and its delegate
// paints it in a column centred in the view, at most a given width, with a
// margin at each side. Scrolled by the pixel, a wheel notch as far as in a
// scroll area; the items are laid out again when the column's width changes,
// as their heights follow it. The application's style sheet gives it the
// page's ground around the column, as a scroll area has.
class CentredListView : public QListView {
    Q_OBJECT

  public:
    CentredListView(int maxColumnWidth, int sideMargin, QWidget* parent = nullptr);

    void setMaxColumnWidth(int width);
    void setColumn(int maxWidth, int sideMargin);
    int columnWidth() const;
    // The column's part of an item's rect (or of any rect as wide as the viewport).
    QRect columnRect(const QRect& itemRect) const;
    // The width every item takes: the viewport's.
    int itemWidth() const;

  signals:
    void columnWidthChanged();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

  private:
    void relayoutOnWidthChange();

    int m_maxColumnWidth;
    int m_sideMargin;
    int m_laidOutWidth = -1;
    int m_laidOutColumn = -1;
};
