#pragma once

#include "ui/record_delegate.h"

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStringList>

// Draws each product found as the stock screen's card: the description in
// bold, two lines at most, over the reference with its stock word, and at the
// trailing end the send button, an upload arrow or, while a send runs, an
// hourglass. A product that keeps stock has a white card and a green button;
// one that does not, a grey card and a grey button. A card sends, by a tap on
// it or on its button, only when its product keeps stock and no send runs;
// any other card takes no press.
class StockProductDelegate : public RecordDelegate {
    Q_OBJECT

  public:
    // A tap on the send button; a tap elsewhere on the card sends the same.
    static constexpr int kSendPart = 1;

    // Where each part of a card stands in an item's rect.
    struct Parts {
        QRect card;
        QRect title;
        QRect detail;
        QRect send;
    };

    explicit StockProductDelegate(RecordListView* view);

    // Every card shows the hourglass and takes no press while a send runs.
    void setSending(bool sending);
    bool sending() const { return m_sending; }
    bool sends(const QModelIndex& index) const;

    Parts parts(const QRect& itemRect, const QModelIndex& index,
                Qt::LayoutDirection direction) const;
    // The description's lines as the card draws them at that text width.
    QStringList titleLines(const QModelIndex& index, int width) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int partAt(const QStyleOptionViewItem& option, const QModelIndex& index,
               const QPoint& point) const override;

  protected:
    int spacing() const override;

  private:
    int textWidth(int cardWidth) const;
    int cardHeight(const QModelIndex& index, int cardWidth) const;
    const QPixmap& icon(bool stocked) const;

    QFont m_title;
    QFont m_detail;
    bool m_sending = false;
    // The descriptions broken into lines at one text width: every row's
    // height, every place asked of a row and every paint needs them.
    mutable int m_wrappedWidth = -1;
    mutable QHash<QString, QStringList> m_wrapped;
    // Upload and hourglass, each green and grey.
    QPixmap m_upload[2];
    QPixmap m_hourglass[2];
};
