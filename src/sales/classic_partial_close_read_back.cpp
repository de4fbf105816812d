#include "sales/classic_partial_close_read_back.h"

#include "client/pos_money.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cmath>

namespace {

// Far below the thousandths a quantity is written with.
constexpr double kSameQuantity = 1e-6;

// A line as the partial close names it: its two numbers and its article.
QString keyOf(const QString& number, const QString& documentNumber, const QString& reference) {
    return number.trimmed() + u'|' + documentNumber.trimmed() + u'|' + reference.trimmed();
}

// The quantity of each line; rows that repeat a line (its options and notes)
// share the first one's.
QHash<QString, double> quantities(const QList<LinhaPos>& lines) {
    QHash<QString, double> out;
    for (const LinhaPos& line : lines) {
        const QString key = keyOf(line.numeroLinha, line.numeroLinhaDocumento, line.referencia);
        if (!out.contains(key)) {
            out.insert(key, PosMoney::parseMoney(line.quantidade));
        }
    }
    return out;
}

}  // namespace

bool ClassicPartialCloseReadBack::carriedOut(const QList<LinhaPos>& before,
                                             const QList<PosPartialCloseLine>& chosen,
                                             const QList<LinhaPos>& after) {
    if (chosen.isEmpty()) {
        return false;
    }
    QHash<QString, double> expected = quantities(before);
    // Lines that share a key were chosen together, once.
    QSet<QString> taken;
    for (const PosPartialCloseLine& line : chosen) {
        const QString key = keyOf(line.numeroLinha, line.numeroLinhaDocumento, line.referencia);
        if (!expected.contains(key)) {
            return false;
        }
        if (!taken.contains(key)) {
            taken.insert(key);
            expected[key] -= line.quantidadeEscolhida;
        }
    }
    expected.removeIf([](const auto& entry) { return entry.value() <= kSameQuantity; });
    const QHash<QString, double> found = quantities(after);
    if (found.size() != expected.size()) {
        return false;
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const auto at = found.constFind(it.key());
        if (at == found.cend() || std::abs(*at - it.value()) > kSameQuantity) {
            return false;
        }
    }
    return true;
}
