#pragma once

#include <QStyledItemDelegate>

// The rows of a plain list, each text laid out in its own direction (see
// TextRun) on the row's leading side: in a right-to-left interface an entry
// such as "00 · Geral" keeps its code before its name.
class TextRunItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
