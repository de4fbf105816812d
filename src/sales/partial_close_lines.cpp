/*
 * Serves the partial-close state as list rows without copying the lines: title, detail and chosen
 * mark go through shown(), the quantities and flavours through extra(). As each read asks the
 * state again, a change there only needs the affected rows refreshed.
 */
#include "sales/partial_close_lines.h"

#include "sales/pos_partial_close_state.h"

#include <QStringList>

PartialCloseLines::PartialCloseLines(const PosPartialCloseState& state, QObject* parent)
    : RecordListModel(parent), m_state(state) {}

void PartialCloseLines::retranslate(const QString& of) {
    m_of = of;
    // The word is part of each row's quantity text, so the whole list is refreshed.
    refreshRows(0, count() - 1);
}

int PartialCloseLines::count() const {
    return int(m_state.lines().size());
}

RecordRow PartialCloseLines::shown(int row) const {
    const LinhaPos& line = m_state.lines().at(row);
    const QString detail = line.referencia + QStringLiteral(" • ") + line.valorLinhaTotal;
    // Reuses the LineQuantityRole text, so the accessible text carries the same quantities and the
    // same translated word as the card.
    const QString quantities = PosPartialCloseState::formatQuantity(m_state.chosenQuantity(row)) +
                               u' ' + extra(row, LineQuantityRole).toString();
    return {.title = line.descricao,
            .detail = detail,
            .chosen = m_state.isChosen(row),
            .accessible = QStringList({line.descricao, detail, quantities}).join(u", ")};
}

QVariant PartialCloseLines::extra(int row, int role) const {
    switch (role) {
        case ChosenQuantityRole:
            return PosPartialCloseState::formatQuantity(m_state.chosenQuantity(row));
        case LineQuantityRole:
            return m_of + u' ' + PosPartialCloseState::formatQuantity(m_state.lineQuantity(row));
        case FlavoursRole:
            return m_state.lines().at(row).flavours.trimmed();
        default:
            return {};
    }
}
