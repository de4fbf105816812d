#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class CentredListView;

// Draws one document of the history as a card, the cards 10 px apart: a
// square badge with a receipt at the leading end, the number and date over
// the customer (each one line, cut with an ellipsis), and at the trailing end
// the total over a forward chevron, both always whole. A tap on the card, or
// the space key on the current one, asks to open its document.
class HistoryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kSpacing = 10;

    // Where each part of a card stands in an item's rect.
    struct Parts {
        QRect card;
        QRect badge;
        QRect number;
        QRect customer;
        QRect total;
        QRect chevron;
    };

    explicit HistoryCardDelegate(CentredListView* view);

    Parts parts(const QRect& itemRect, const QString& total, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  signals:
    void tapped(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int textHeight() const;
    int cardHeight() const;

    CentredListView* m_view;
    QFont m_plain;
    QFont m_bold;
    QPixmap m_receipt;
    QPixmap m_chevron;
    int m_pressed = -1;
};
