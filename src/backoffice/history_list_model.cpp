/*
 * Presents the filtered history by mapping each row through a list of positions into the full list
 * of documents, and resets the view only when either list has been replaced.
 */
#include "backoffice/history_list_model.h"

using namespace Qt::StringLiterals;

bool HistoryListModel::setDocuments(const QList<PosHistoryDocument>& documents,
                                    const QList<qsizetype>& passing) {
    // The state replaces both lists as a whole, so the same shared lists are the same list.
    const auto same = [](const auto& a, const auto& b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    if (same(documents, m_documents) && same(passing, m_passing)) {
        return false;
    }
    beginResetModel();
    m_documents = documents;
    m_passing = passing;
    forgetChosen();
    endResetModel();
    return true;
}

const PosHistoryDocument& HistoryListModel::document(int row) const {
    // With passing positions {0, 4, 7}, row 1 is document 4. The positions count only for the list
    // they were made from, so both are replaced within one reset.
    return m_documents.at(m_passing.at(row));
}

RecordRow HistoryListModel::shown(int row) const {
    const PosHistoryDocument& shownDocument = document(row);
    // A blank date is left out together with its separating space, and a blank total shows as a
    // dash.
    return {.title = shownDocument.date.trimmed().isEmpty()
                         ? shownDocument.displayNumber()
                         : shownDocument.displayNumber() + u' ' + shownDocument.date,
            .detail = shownDocument.displayCustomer(),
            .trailing = shownDocument.total.trimmed().isEmpty() ? u"-"_s : shownDocument.total};
}
