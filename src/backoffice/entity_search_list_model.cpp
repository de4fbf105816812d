/*
 * Serves the found entities to a view as a flat, read-only list, taking each text from the raw
 * record only when a role asks for it.
 */
#include "backoffice/entity_search_list_model.h"

#include "backoffice/pos_entity_search_screen_state.h"

void EntitySearchListModel::setRows(const QList<PosFieldMap>& rows) {
    // The state replaces its rows as a whole, so the same shared list is the same list.
    if (rows.constData() == m_rows.constData() && rows.size() == m_rows.size()) {
        return;
    }
    beginResetModel();
    // Sharing the caller's buffer is what lets the address test above work: while it is held here,
    // no other list can come to stand at that address.
    m_rows = rows;
    endResetModel();
}

int EntitySearchListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EntitySearchListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const PosFieldMap& row = m_rows.at(index.row());
    switch (role) {
        case CodeRole:
            return PosEntitySearchScreenState::listCode(row);
        case Qt::DisplayRole:
        case NameRole:
            return PosEntitySearchScreenState::listName(row);
        case VatNumberRole:
            return PosEntitySearchScreenState::listVatNumber(row);
        default:
            return {};
    }
}
