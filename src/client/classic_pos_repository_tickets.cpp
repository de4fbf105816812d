/*
 * Picks the open ticket of a table out of rows already read from a reply, and turns the amounts in
 * such replies into numbers. The ticket search trims the fields it compares, brings both table
 * values to one canonical form and keeps the matching row with the latest date. The number reader
 * works apart from that search and keeps no state either.
 */
#include "client/classic_pos_repository.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <charconv>

#include <cmath>
#include <optional>

namespace {

QString fieldOf(const PosFieldMap& row, QStringView name) {
    return row.value(name).value_or(QString()).trimmed();
}

// When a ticket was opened; a date that does not read is older than any other.
QDateTime ticketDate(const QString& text) {
    const QDateTime date =
        QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODateWithMs);
    return date.isValid() ? date : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

}  // namespace

QString ClassicPosRepository::canonicalTable(const QString& table) {
    const QString trimmed = table.trimmed();
    const bool digits =
        !trimmed.isEmpty() && std::all_of(trimmed.cbegin(), trimmed.cend(),
                                          [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        return trimmed;
    }
    // Stops before the last digit, so "000" becomes "0" and not an empty text, which would match
    // rows without a table. Working on text also spares long digit runs from integer overflow.
    qsizetype first = 0;
    while (first < trimmed.size() - 1 && trimmed.at(first) == u'0') {
        ++first;
    }
    return trimmed.mid(first);
}

double ClassicPosRepository::number(const std::optional<QString>& text) {
    if (!text) {
        return 0.0;
    }
    // Amounts are nearly always digits, blanks, one point or comma and a
    // sign: those are read without building a string, as toDouble reads them.
    std::array<char, 64> plain{};
    size_t length = 0;
    // A text of 64 characters or more takes the slower path below, so the buffer cannot overrun.
    bool isPlain = text->size() < qsizetype(plain.size());
    for (qsizetype i = 0; isPlain && i < text->size(); ++i) {
        const char16_t c = text->at(i).unicode();
        if (c == u' ') {
            continue;
        }
        isPlain = (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-';
        plain[length++] = c == u',' ? '.' : char(c);
    }
    if (isPlain) {
        double value = 0;
        // Parsing stops at the first character that does not fit, hence the check of the end: "1
        // 234,50" gives 1234.5, but "1.234,56" becomes "1.234.56", stops at the second point and
        // gives 0.
        const auto [end, error] =
            std::from_chars(plain.data(), plain.data() + length, value, std::chars_format::fixed);
        return length > 0 && error == std::errc() && end == plain.data() + length &&
                       std::isfinite(value)
                   ? value
                   : 0.0;
    }
    QString digits = *text;
    digits.remove(u' ').replace(u',', u'.');
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<PosFieldMap> ClassicPosRepository::openTicket(const QList<PosFieldMap>& rows,
                                                            const QString& table,
                                                            const QString& documentType) {
    const QString wantedTable = ClassicPosRepository::canonicalTable(table);
    const QString wantedType = documentType.trimmed().toUpper();
    const PosFieldMap* newest = nullptr;
    QDateTime newestDate;
    for (const PosFieldMap& row : rows) {
        // A missing field reads as empty, so a row without Anulado, Fechado or Estado still counts
        // as open.
        const bool open =
            ClassicPosRepository::canonicalTable(fieldOf(row, u"Mesa")) == wantedTable &&
            fieldOf(row, u"Tipo_Documento").toUpper() == wantedType &&
            fieldOf(row, u"Anulado") != u"1" && fieldOf(row, u"Fechado") != u"1" &&
            fieldOf(row, u"Estado").toUpper() != u"F" &&
            !row.value(u"Talao").value_or(QString()).isEmpty();
        if (!open) {
            continue;
        }
        const QDateTime date = ticketDate(fieldOf(row, u"Data_Talao"));
        // Strictly later, so among equal dates, unreadable ones included, the first row stays.
        if (!newest || date > newestDate) {
            newest = &row;
            newestDate = date;
        }
    }
    return newest ? std::optional<PosFieldMap>(*newest) : std::nullopt;
}
