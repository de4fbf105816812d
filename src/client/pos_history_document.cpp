/*
 * Turns one reply row into a history entry and words that entry for display. fromRow looks every
 * field up under its list of accepted names and keeps the row itself in raw. displayNumber goes
 * back to raw for the unique id, which has no field of its own, so an entry filled without raw
 * falls through to its type, series, number and ticket. displayCustomer leans on
 * PosInvoiceCustomer for names that stand for nobody.
 */
#include "client/pos_history_document.h"

#include "client/pos_field_lookup.h"
#include "client/pos_fiscal_parser.h"
#include "client/pos_invoice_customer.h"

#include <QStringList>

namespace {

const PosFieldNames kTicketNames = {u"Talao", u"Documento", u"Query"};
const PosFieldNames kTypeNames = {u"Tipo_Documento", u"TipoDocumento", u"Doc_Type",
                                  u"DocumentType"};
const PosFieldNames kSeriesNames = {u"Serie",           u"Series",         u"Serial",
                                    u"Serie_Documento", u"SerieDocumento", u"DocumentSerie",
                                    u"DocumentSeries"};
const PosFieldNames kNumberNames = {
    u"Numero_Documento", u"NumeroDocumento", u"Number",         u"Numero",        u"Num_Documento",
    u"Documento_Numero", u"DocumentoNumero", u"DocumentNumber", u"InvoiceNumber", u"InvoiceNo"};
const PosFieldNames kDateNames = {u"Data_Talao", u"DataDocumento", u"Data", u"Date"};
const PosFieldNames kTotalNames = {u"Valor_Total", u"ValorTotal", u"Total", u"GrossTotal"};
const PosFieldNames kTableNames = {u"Mesa", u"Table"};
// Documento is also a ticket name, so a row whose one filled field is Documento shows that value
// as it stands, without the "Talao " prefix.
const PosFieldNames kUniqueIdNames = {u"uNike", u"UNike", u"UniqueId", u"Documento"};

}  // namespace

PosHistoryDocument PosHistoryDocument::fromRow(const PosFieldMap& row) {
    const PosFieldLookup lookup(row);
    const auto field = [&lookup](const PosFieldNames& names) {
        return lookup.first(names).value_or(QString());
    };
    // The initializers must keep the order in which the struct declares its fields. A field found
    // under none of its names becomes "".
    return {.ticket = field(kTicketNames),
            .documentType = field(kTypeNames),
            .series = field(kSeriesNames),
            .number = field(kNumberNames),
            .date = field(kDateNames),
            .total = field(kTotalNames),
            .customerName = PosFiscalParser::customerNameFromFields(row),
            .customerVat = PosFiscalParser::customerVatFromFields(row),
            .table = field(kTableNames),
            .raw = row};
}

QString PosHistoryDocument::displayNumber() const {
    const QString type = documentType.trimmed();
    const QString serie = series.trimmed();
    const QString numero = number.trimmed();
    const QString talao = ticket.trimmed();

    // One missing half is enough to prefer the unique id; with both present it is not looked up.
    if (serie.isEmpty() || numero.isEmpty()) {
        if (auto uniqueId = PosFieldLookup(raw).first(kUniqueIdNames)) {
            return *uniqueId;
        }
    }
    // Reached with series and number both empty when no unique id was found: type FS and ticket
    // 345 give "FS Talao 345".
    if (!type.isEmpty() && serie.isEmpty() && numero.isEmpty()) {
        return talao.isEmpty() ? type : type + QStringLiteral(" Talao ") + talao;
    }
    if (!type.isEmpty() || !serie.isEmpty() || !numero.isEmpty()) {
        QStringList parts;
        if (!type.isEmpty()) {
            parts.append(type);
        }
        if (!serie.isEmpty() && !numero.isEmpty()) {
            parts.append(serie + QLatin1Char('/') + numero);
        } else if (!serie.isEmpty() || !numero.isEmpty()) {
            // A lone half stands without the slash: type FS and number 12 give "FS 12".
            parts.append(serie.isEmpty() ? numero : serie);
        }
        return parts.join(QLatin1Char(' '));
    }
    return talao.isEmpty() ? QStringLiteral("Documento") : QStringLiteral("Talao ") + talao;
}

QString PosHistoryDocument::displayCustomer() const {
    const QString name = PosInvoiceCustomer::normalizeName(customerName, customerVat);
    if (!name.isEmpty()) {
        return name;
    }
    const QString vat = customerVat.trimmed();
    const QString lower = vat.toLower();
    // An empty name may still come with a real VAT number, which is then shown; these values count
    // as no number.
    if (vat.isEmpty() || lower == QLatin1String("none") || lower == QLatin1String("null") ||
        vat == QLatin1String("0")) {
        return QStringLiteral("Consumidor final");
    }
    return vat;
}
