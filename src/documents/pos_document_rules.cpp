/*
 * Cleans the raw texts of an invoice for printing and answers yes-or-no questions about its type.
 * Everything is static and keeps no state, so the calls need no order. cleanValue is the base:
 * hasValue tests its result, and documentLabel and emitterName use that test to decide whether a
 * text is worth printing. The type tests compare the trimmed, upper-cased type code or title with
 * fixed unaccented words, and either match is enough.
 */
#include "documents/pos_document_rules.h"

#include "documents/pos_document_amount.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isEdgeFiller(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace();
}

// Wider than isEdgeFiller: dashes and full stops make a text worthless when nothing else is in it,
// but at the edge of a real value they stay, so "-5" and "Lda." come through cleanValue whole.
bool isPunctuationOnly(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014) ||
           c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('.') || c.isSpace();
}

QString upperType(const PosInvoice& invoice) {
    return invoice.documentType.trimmed().toUpper();
}

QString upperTitle(const PosInvoice& invoice) {
    return invoice.title.trimmed().toUpper();
}

}  // namespace

QString PosDocumentRules::cleanValue(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype start = 0;
    qsizetype end = trimmed.size();
    while (start < end && isEdgeFiller(trimmed.at(start))) {
        ++start;
    }
    while (end > start && isEdgeFiller(trimmed.at(end - 1))) {
        --end;
    }
    const QString rest = trimmed.mid(start, end - start);
    // all_of holds for an empty range too, so a text of fillers alone also ends here. " ; Rua A, "
    // gives "Rua A"; "-- ." gives "".
    if (std::all_of(rest.cbegin(), rest.cend(), isPunctuationOnly)) {
        return QString();
    }
    return rest;
}

bool PosDocumentRules::hasValue(const std::optional<QString>& text) {
    return text && !cleanValue(*text).isEmpty();
}

bool PosDocumentRules::isTablePreview(const PosInvoice& invoice) {
    return upperType(invoice) == u"VM" || upperTitle(invoice) == u"VISUALIZACAO DE MESA";
}

bool PosDocumentRules::isDeliveryNote(const PosInvoice& invoice) {
    return upperType(invoice) == u"TL" || upperTitle(invoice) == u"TALAO DE ENTREGA";
}

bool PosDocumentRules::isCreditNote(const PosInvoice& invoice) {
    const QString type = upperType(invoice);
    return type == u"DB" || type == u"NC" || upperTitle(invoice) == u"DEVOLUCAO BALCAO";
}

bool PosDocumentRules::looksLikeCompanyCode(const QString& text) {
    const QString trimmed = text.trimmed();
    // Length and character set both have to fit. "Café" is no code, as its accented letter is
    // outside the ranges below, while a plain word of four letters counts as one.
    if (trimmed.isEmpty() || trimmed.size() > 4) {
        return false;
    }
    return std::all_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
               c == QLatin1Char('-');
    });
}

QString PosDocumentRules::emitterName(const PosInvoiceCompany& company) {
    const QString name = company.name.trimmed();
    if (!name.isEmpty() && !looksLikeCompanyCode(name)) {
        return name;
    }
    for (const QString& line : company.displayHeaderLines()) {
        const QString trimmed = line.trimmed();
        const QString lower = trimmed.toLower();
        // The cleaned text serves as a test alone: the line is returned merely trimmed, so a comma
        // at its end stays. The labels are compared in lower case.
        if (!cleanValue(trimmed).isEmpty() && !lower.startsWith(QLatin1String("nif")) &&
            !lower.startsWith(QLatin1String("contribuinte")) &&
            !lower.startsWith(QLatin1String("cnpj"))) {
            return trimmed;
        }
    }
    return name;
}

QString PosDocumentRules::documentLabel(const PosInvoice& invoice) {
    return hasValue(invoice.uniqueId) ? invoice.uniqueId : QString();
}

bool PosDocumentRules::shouldShowTableNumber(const std::optional<QString>& table) {
    const QString trimmed = table.value_or(QString()).trimmed();
    // Compared as text, not as a number: "0" is hidden, "00" is shown.
    return !trimmed.isEmpty() && trimmed != u"0";
}

QString PosDocumentRules::ticketTitle(const PosInvoice& invoice) {
    const QString title = invoice.title.trimmed();
    if (!title.isEmpty()) {
        return title;
    }
    const QString type = invoice.documentType.trimmed();
    return type.isEmpty() ? QStringLiteral("Documento") : type;
}

QString PosDocumentRules::atcudLine(const QString& atcud) {
    // Anchored at the start, so the word is removed once and nowhere else: "atcud : AB12-7"
    // becomes "ATCUD: AB12-7". A bare code passes through unchanged.
    static const QRegularExpression prefix(QStringLiteral("^ATCUD\\s*:?\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString rest = atcud.trimmed();
    rest.remove(prefix);
    return QStringLiteral("ATCUD: ") + rest;
}

QString PosDocumentRules::formatDate(const QDateTime& date) {
    const QDate day = date.date();
    // Day and month are padded to two digits: 5 March 2024 gives "05/03/2024".
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

bool PosDocumentRules::isPositive(const QString& amount) {
    return PosDocumentAmount::read(amount).isPositive();
}
