/*
 * Keeps the quantities picked for a partial bill in one map from line key to quantity, and works
 * out the per-line figures, sums and output lines from it on demand. The constructor filters the
 * lines once and fills parallel lists that share one index; after that only the map changes.
 * change() writes it and emits stepped() with the indices sharing the key, and
 * chosenQuantity(index) caps that shared figure at the line's own quantity.
 */
#include "sales/pos_partial_close_state.h"

#include "client/pos_line_grouping.h"
#include "client/pos_money.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Absorbs the rounding of summed doubles, so that canContinue() does not take a sum a hair below
// the whole for a partial one.
constexpr double kEpsilon = 0.000001;

// The line's total scaled to the chosen quantity.
double scaledTotal(double total, double chosen, double whole) {
    // A line without a positive quantity gives 0 rather than a division by zero. A total of 10.00
    // for 4 units with 1 chosen gives 2.50.
    return whole > 0 ? total * chosen / whole : 0;
}

}  // namespace

PosPartialCloseState::PosPartialCloseState(QString reference, const QList<LinhaPos>& lines,
                                           QObject* parent)
    : ScreenState(parent), m_reference(std::move(reference)) {
    for (const LinhaPos& line : lines) {
        if (!linhaContaParaParcial(line)) {
            continue;
        }
        const QString key = keyOf(line);
        // The size before the append is the index this line is about to take, so this must run
        // ahead of m_lines.append().
        m_indicesOfKey[key].append(int(m_lines.size()));
        m_lines.append(line);
        m_keys.append(key);
        m_quantity.append(PosMoney::parseMoney(line.quantidade));
        m_total.append(PosMoney::parseMoney(line.valorLinhaTotal));
    }
}

QString PosPartialCloseState::keyOf(const LinhaPos& line) {
    const QString document = line.numeroLinhaDocumento.trimmed();
    if (!document.isEmpty()) {
        return document;
    }
    const QString number = line.numeroLinha.trimmed();
    if (!number.isEmpty()) {
        return number;
    }
    return line.referencia + u'|' + line.descricao + u'|' + line.valor;
}

double PosPartialCloseState::chosenQuantity(int index) const {
    // With 3 chosen for a key shared by lines of 2 and 5, the lines show 2 and 3.
    return std::min(m_chosen.value(m_keys.at(index), 0.0), m_quantity.at(index));
}

void PosPartialCloseState::change(int index, int step) {
    if (index < 0 || index >= m_lines.size()) {
        return;
    }
    // Stepping from what this line shows keeps "+" on a line already full from
    // lowering the lines that share its key.
    const double current = chosenQuantity(index);
    // The cap may end on a fraction: a line of 2.5 steps up through 1, 2 and 2.5, and one step
    // down from there gives 1.5.
    const double next = std::clamp(current + step, 0.0, m_quantity.at(index));
    if (next == current) {
        return;
    }
    const QString& key = m_keys.at(index);
    if (next > 0) {
        m_chosen.insert(key, next);
    } else {
        // A key at zero is absent from the map, which value() reads back as 0.0.
        m_chosen.remove(key);
    }
    emit stepped(m_indicesOfKey.value(key));
}

double PosPartialCloseState::allQuantity() const {
    double sum = 0;
    for (double quantity : m_quantity) {
        sum += quantity;
    }
    return sum;
}

double PosPartialCloseState::chosenQuantity() const {
    double sum = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        sum += chosenQuantity(i);
    }
    return sum;
}

double PosPartialCloseState::chosenTotal() const {
    double sum = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        sum += scaledTotal(m_total.at(i), chosenQuantity(i), m_quantity.at(i));
    }
    return sum;
}

double PosPartialCloseState::leftOpen() const {
    double all = 0;
    for (double total : m_total) {
        all += total;
    }
    return std::max(0.0, all - chosenTotal());
}

int PosPartialCloseState::chosenLineCount() const {
    int count = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        count += isChosen(i) ? 1 : 0;
    }
    return count;
}

bool PosPartialCloseState::canContinue() const {
    const double chosen = chosenQuantity();
    // With 3 units offered, 0 and 3 are refused while 1 and 2 pass.
    return chosen > kEpsilon && chosen < allQuantity() - kEpsilon;
}

QList<PosPartialCloseLine> PosPartialCloseState::selectedLines() const {
    QList<PosPartialCloseLine> out;
    for (int i = 0; i < m_lines.size(); ++i) {
        const double chosen = chosenQuantity(i);
        if (chosen > 0) {
            out.append(PosPartialCloseLine::fromLinha(m_lines.at(i), chosen));
        }
    }
    return out;
}

QString PosPartialCloseState::formatAmount(double value) {
    return PosMoney::formatMoney(value) + QStringLiteral(" €");
}

QString PosPartialCloseState::formatQuantity(double value) {
    // Infinity equals its own truncation, so without the finite test it would count as a whole
    // number.
    if (std::isfinite(value) && value == std::trunc(value)) {
        return PosMoney::formatFixed(value, 0);
    }
    return PosMoney::formatFixed(value, 3);
}
