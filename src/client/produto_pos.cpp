/*
 * Reads an article's flags and stock quantity from the server's text; a flag word it does not know
 * counts as no.
 */
#include "client/produto_pos.h"

#include "client/pos_money.h"

namespace {

bool isYes(const QString& flag) {
    const QString word = flag.trimmed().toLower();
    return word == QLatin1String("1") || word == QLatin1String("true") ||
           word == QLatin1String("sim") || word == QLatin1String("yes") ||
           word == QLatin1String("s");
}

}  // namespace

bool ProdutoPos::isService() const {
    return isYes(servico);
}

bool ProdutoPos::hasStockEnabled() const {
    return isYes(stock);
}

std::optional<double> ProdutoPos::stockQuantity() const {
    if (isService() || !hasStockEnabled()) {
        return std::nullopt;
    }
    // "12,5" is read as 12.5, while "1.234,5" becomes "1.234.5", no plain number, and gives none.
    QString text = existencias.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return PosMoney::readDecimal(text);
}
