#pragma once

#include "client/pos_history_document.h"

#include <QAbstractListModel>
#include <QList>

// The documents of the history that pass its filter, in the server's order:
// the state's list seen through the positions the filter let through, so a
// keystroke changes what is listed without copying or drawing a document.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { NumberLineRole = Qt::UserRole + 1, CustomerRole, TotalRole };

    using QAbstractListModel::QAbstractListModel;

    // Resets the list only when the documents or the passing ones are not
    // those shown; whether it did.
    bool setDocuments(const QList<PosHistoryDocument>& documents, const QList<qsizetype>& passing);
    const PosHistoryDocument& document(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    QList<PosHistoryDocument> m_documents;
    QList<qsizetype> m_passing;
};
