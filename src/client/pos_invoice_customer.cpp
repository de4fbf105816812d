/*
 * Settles how a customer is named: real names are trimmed, placeholders are discarded, and the
 * final consumer gets one spelling.
 */
#include "client/pos_invoice_customer.h"

namespace {

const QString kFinalConsumer = QStringLiteral("Consumidor final");

QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text) {
        // Keeps ASCII digits alone, so "PT 999 999 990" compares as "999999990".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

}  // namespace

QString PosInvoiceCustomer::displayName() const {
    return normalizeName(name, vatNumber);
}

QString PosInvoiceCustomer::normalizeName(const QString& name, const QString& vatNumber) {
    const QString trimmed = name.trimmed();
    const QString lower = trimmed.toLower();
    if (lower == QLatin1String("consumidor final") || lower == QLatin1String("consumidor final.")) {
        return kFinalConsumer;
    }
    // Whole-text matches: "Cliente 0" is dropped, "Cliente 01" is kept.
    const bool placeholder = lower == QLatin1String("none") || lower == QLatin1String("null") ||
                             lower == QLatin1String("0") || lower == QLatin1String("entidade 0") ||
                             lower == QLatin1String("cliente 0");
    if (!trimmed.isEmpty() && !placeholder) {
        return trimmed;
    }
    // "" tells the caller there is no name; PosHistoryDocument::displayCustomer then tries the VAT
    // number.
    return digitsOf(vatNumber) == QLatin1String("999999990") ? kFinalConsumer : QString();
}
