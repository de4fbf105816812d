/*
 * Decides whether a document may be issued to a customer, given its type and the customer's tax
 * number. A type outside the fixed list passes with any number, even a blank one; a listed type
 * needs a number that is not a placeholder.
 */
#include "client/customer_document_policy.h"

#include <QStringList>

bool CustomerDocumentPolicy::requiresTaxId(const QString& documentType) {
    static const QStringList kNeedTaxId = {
        QStringLiteral("FAC"), QStringLiteral("FT"), QStringLiteral("FR"), QStringLiteral("FACREC"),
        QStringLiteral("NC"),  QStringLiteral("DB"), QStringLiteral("ND"),
    };
    return kNeedTaxId.contains(documentType.trimmed().toUpper());
}

bool CustomerDocumentPolicy::hasTaxId(const QString& vatNumber) {
    static const QStringList kPlaceholders = {
        QStringLiteral("999999990"),   QStringLiteral("999999999"),   QStringLiteral("99999990"),
        QStringLiteral("PT999999990"), QStringLiteral("PT999999999"), QStringLiteral("11111111111"),
    };
    QString compact;
    // Separators go before the lookup: "pt 999.999.990" becomes "PT999999990" and is found among
    // the placeholders.
    for (QChar c : vatNumber.trimmed().toUpper()) {
        if (!c.isSpace() && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('/')) {
            compact.append(c);
        }
    }
    return !compact.isEmpty() && !kPlaceholders.contains(compact);
}

bool CustomerDocumentPolicy::canIssue(const QString& documentType, const QString& vatNumber) {
    return !requiresTaxId(documentType) || hasTaxId(vatNumber);
}
