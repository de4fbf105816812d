#pragma once

#include "ui/pos_icon.h"
#include "ui/pos_theme.h"

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>

class RecordListView;

// The base of the delegates that draw the kit's lists: where a row is
// tapped, whether it is pressed, and the plain drawing every row shares.
// Every text is drawn as its characters, never as markup, and in its own
// direction; every rect is laid out left to right and then placed for the
// row's direction.
class RecordDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit RecordDelegate(RecordListView* view);

    // The part of the row at a point, the row laid out in option.rect:
    // RecordListView::kRowPart where a tap takes the row, kNoPart beside what
    // is drawn of it (between two cards or tiles), or a part of a delegate's own.
    virtual int partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                       const QPoint& point) const;
    // What is drawn of the item laid out in itemRect: its tile, or its part
    // of the view's column without the space under it.
    virtual QRect drawnRect(const QRect& itemRect) const;
    // A tile takes its cell of the view's grid.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    enum class Elide { atEnd, never };
    // A line of text in a rect, cut with an ellipsis where it does not fit
    // (or, with Elide::never, drawn whole: a rect sized to the text itself).
    // alignment's horizontal part is logical: left is the leading side of
    // direction. The text itself reads in its own direction (TextRun).
    static void drawLine(QPainter& painter, const QRect& rect, const QString& text,
                         const QFont& font, const QColor& colour, Qt::Alignment alignment,
                         Qt::LayoutDirection direction, Elide elide = Elide::atEnd);
    // The text broken at words into at most maxLines lines of width, the
    // last one cut with an ellipsis where the text goes on.
    static QStringList wrappedLines(const QString& text, const QFont& font, int width,
                                    int maxLines);
    // A logical rect (left to right inside bounds) where the direction puts it.
    static QRect placed(Qt::LayoutDirection direction, const QRect& bounds, const QRect& logical);

    // Roboto in a role at a weight.
    static QFont fontOf(PosTheme::Font role, QFont::Weight weight);

  protected:
    RecordListView* view() const { return m_view; }
    bool isPressed(const QModelIndex& index, int part) const;
    // Whether the row drawn is the current one and shows the focus (see
    // RecordListView::showsFocus).
    bool showsFocus(const QStyleOptionViewItem& option) const;
    // The space under each item, which no tap takes.
    virtual int spacing() const { return 0; }
    // A forward chevron pointing the way the row reads.
    QPixmap chevron(PosTheme::Colour colour, int size, Qt::LayoutDirection direction) const;

  private:
    RecordListView* m_view;
    mutable QHash<quint64, QPixmap> m_chevrons;
};
