#pragma once

#include <QStyledItemDelegate>

// Draws one entity of the search list: the code leading, the name as title,
// the VAT number under it and a filled "Usar NIF" button at the end. A tap on
// the button asks to use the entity, anywhere else to open it.
class EntitySearchRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 68;

    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect buttonRect(const QRect& row, Qt::LayoutDirection direction);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  signals:
    void useRequested(int row);
    void openRequested(int row);
};
