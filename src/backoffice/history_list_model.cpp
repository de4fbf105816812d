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
    endResetModel();
    return true;
}

const PosHistoryDocument& HistoryListModel::document(int row) const {
    return m_documents.at(m_passing.at(row));
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_passing.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_passing.size()) {
        return {};
    }
    const PosHistoryDocument& shown = document(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case NumberLineRole:
            return shown.date.trimmed().isEmpty() ? shown.displayNumber()
                                                  : shown.displayNumber() + u' ' + shown.date;
        case CustomerRole:
            return shown.displayCustomer();
        case TotalRole:
            return shown.total.trimmed().isEmpty() ? u"-"_s : shown.total;
        default:
            return {};
    }
}
