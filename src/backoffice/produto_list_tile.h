#pragma once

#include "client/produto_pos.h"
#include "ui/record_delegate.h"
#include "ui/record_list.h"

#include <QFont>
#include <QPixmap>
#include <QStringList>

class QLocale;
class PosText;

// The products of the order's search as kit rows: each a card with the
// product's name (two lines at most), its reference, price and unit, and its
// stock when it keeps one, and a round add button at its end. A tap on the
// card or on its button adds the product.
class ProdutoListTile : public RecordDelegate {
    Q_OBJECT

  public:
    // A tap on the add button.
    static constexpr int kAddPart = 1;

    enum Role {
        // The stock line; empty for a product that keeps none.
        StockRole = RecordListModel::FirstListRole,
    };

    // What a product's row reads, line by line.
    struct Lines {
        // The description with blanks for underscores, or the reference.
        QString title;
        // The reference under a description; empty without one.
        QString reference;
        QString price;
        QString stock;
    };
    static Lines lines(const ProdutoPos& produto, const PosText& text, const QLocale& locale);
    // The products as the rows of a list, in the screen's language and number conventions.
    static RecordList<ProdutoPos>* list(QObject* parent);

    // Where each part of a row stands in an item's rect.
    struct Parts {
        QRect card;
        QRect title;
        QRect reference;
        QRect price;
        QRect stock;
        QRect add;
    };

    explicit ProdutoListTile(RecordListView* view);

    Parts parts(const QRect& itemRect, const QModelIndex& index,
                Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
               const QPoint& point) const override;

    // The stock quantity grouped, with at most three decimals, in the number
    // conventions of locale (English ones when it has none).
    static QString stockNumber(double quantity, const QLocale& locale);

  protected:
    int spacing() const override;

  private:
    QStringList titleLines(const QModelIndex& index, int width) const;
    int cardHeight(const QModelIndex& index, int columnWidth) const;

    QFont m_title;
    QFont m_small;
    QFont m_price;
    QPixmap m_add;
};
