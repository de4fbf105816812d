/*
 * Presents table numbers and their open amounts as model rows. setTables swaps both within one
 * reset, and the row readers join them through statusOf, so the statuses must be keyed by the same
 * spelling as the list.
 */
#include "sales/classic_table_tiles.h"

#include "sales/classic_terminal_selector_state.h"

void ClassicTableTiles::setTables(const QStringList& tables,
                                  const QHash<QString, ClassicTableStatus>& statuses) {
    // Compares storage, not contents: shared data is surely equal, while equal data in separate
    // storage still causes a reset.
    if (tables.isSharedWith(m_tables) && statuses.isSharedWith(m_statuses)) {
        return;
    }
    beginResetModel();
    m_tables = tables;
    m_statuses = statuses;
    forgetChosen();
    endResetModel();
}

int ClassicTableTiles::rowOf(const QString& table) const {
    return table.isEmpty() ? -1 : int(m_tables.indexOf(table));
}

RecordRow ClassicTableTiles::shown(int row) const {
    const QString& table = m_tables.at(row);
    const std::optional<ClassicTableStatus> status = statusOf(table);
    return {.title = ClassicTerminalSelectorState::tileNumber(table),
            .detail = ClassicTerminalSelectorState::tileAmount(status),
            .accessible = ClassicTerminalSelectorState::tileAnnouncement(table, status)};
}

QVariant ClassicTableTiles::extra(int row, int role) const {
    switch (role) {
        case OpenRole:
            // Open means that a status exists; its open flag is not read.
            return statusOf(m_tables.at(row)).has_value();
        case TableRole:
            return m_tables.at(row);
        default:
            return {};
    }
}

std::optional<ClassicTableStatus> ClassicTableTiles::statusOf(const QString& table) const {
    const auto found = m_statuses.constFind(table);
    // Looking up with value() would turn a missing table into a default status, which counts as
    // open.
    return found == m_statuses.cend() ? std::nullopt : std::optional(found.value());
}
