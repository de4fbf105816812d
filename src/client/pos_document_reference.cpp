/*
 * Reduces id text to plain digits by looking at each character, and chooses between two ids by
 * whether they survive that.
 */
#include "client/pos_document_reference.h"

std::optional<QString> PosDocumentReference::normalizeInternalId(
    const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    qsizetype firstSignificant = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        // Compared by range because QChar's isDigit also accepts the digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        if (firstSignificant < 0 && c != QLatin1Char('0')) {
            firstSignificant = i;
        }
    }
    // Zeros alone name no document. " 0042 " is trimmed, its first significant digit is at index
    // 2, and "42" is returned.
    if (firstSignificant < 0) {
        return std::nullopt;
    }
    return trimmed.mid(firstSignificant);
}

std::optional<QString> PosDocumentReference::resolveInternalId(
    const std::optional<QString>& fiscalDocumentId, const std::optional<QString>& ticketId) {
    if (auto ticket = normalizeInternalId(ticketId)) {
        return ticket;
    }
    return normalizeInternalId(fiscalDocumentId);
}
