#pragma once

#include "client/pos_history_document.h"
#include "ui/record_list_model.h"

#include <QList>

// The documents of the history that pass its filter, in the server's order:
// the state's list seen through the positions the filter let through, so a
// keystroke changes what is listed without copying or drawing a document.
// Each row shows the number and date over the customer, the total at its end.
class HistoryListModel : public RecordListModel {
    Q_OBJECT

  public:
    enum Role { NumberLineRole = TitleRole, CustomerRole = DetailRole, TotalRole = TrailingRole };

    using RecordListModel::RecordListModel;

    // Resets the list only when the documents or the passing ones are not
    // those shown; whether it did.
    bool setDocuments(const QList<PosHistoryDocument>& documents, const QList<qsizetype>& passing);
    const PosHistoryDocument& document(int row) const;

  protected:
    int count() const override { return int(m_passing.size()); }
    RecordRow shown(int row) const override;

  private:
    QList<PosHistoryDocument> m_documents;
    QList<qsizetype> m_passing;
};
