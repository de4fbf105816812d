/*
 * Serves the rows of a flat list by asking the subclass for a fresh RecordRow on each data() call
 * and picking one text or flag from it. Roles from FirstListRole up go to extra() instead, before
 * a row is built. A change of chosen row ends in refreshRows(), whose dataChanged makes the views
 * ask again.
 */
#include "ui/record_list_model.h"

#include <QStringList>

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const int row = index.row();
    if (role >= FirstListRole) {
        return extra(row, role);
    }
    const RecordRow shownRow = shown(row);
    switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return shownRow.title;
        case DetailRole:
            return shownRow.detail;
        case TrailingRole:
            return shownRow.trailing;
        case LeadingRole:
            return shownRow.leading;
        case ChosenRole:
            return shownRow.chosen || row == m_chosen;
        case Qt::AccessibleTextRole: {
            if (!shownRow.accessible.isEmpty()) {
                return shownRow.accessible;
            }
            // Blank texts are skipped so that no bare comma is left: leading "12", title "Tea", a
            // blank detail and trailing "3.50" give "12, Tea, 3.50".
            QStringList said;
            for (const QString& text :
                 {shownRow.leading, shownRow.title, shownRow.detail, shownRow.trailing}) {
                if (!text.trimmed().isEmpty()) {
                    said.append(text);
                }
            }
            return said.join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

void RecordListModel::setChosenRow(int row) {
    // A row out of range counts as none: with 3 rows, both 3 and -2 become -1.
    const int chosen = row >= 0 && row < count() ? row : -1;
    if (chosen == m_chosen) {
        return;
    }
    const int before = m_chosen;
    // Set before either row is refreshed, as a view may read ChosenRole during the signal.
    m_chosen = chosen;
    for (const int changed : {before, chosen}) {
        if (changed >= 0) {
            refreshRows(changed, changed);
        }
    }
}

void RecordListModel::refreshRows(int first, int last) {
    if (first > last || first < 0 || last >= count()) {
        return;
    }
    emit dataChanged(index(first, 0), index(last, 0));
}

QVariant RecordListModel::extra(int, int) const {
    return {};
}
