#include "client/pos_history_document.h"

#include "client/pos_field_lookup.h"
#include "client/pos_invoice_customer.h"

#include <QStringList>

namespace {

const PosFieldNames kUniqueIdNames = {u"uNike", u"UNike", u"UniqueId", u"Documento"};

}  // namespace

QString PosHistoryDocument::displayNumber() const {
    const QString type = documentType.trimmed();
    const QString serie = series.trimmed();
    const QString numero = number.trimmed();
    const QString talao = ticket.trimmed();

    if (serie.isEmpty() || numero.isEmpty()) {
        if (auto uniqueId = PosFieldLookup(raw).first(kUniqueIdNames)) {
            return *uniqueId;
        }
    }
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
    if (vat.isEmpty() || lower == QLatin1String("none") || lower == QLatin1String("null") ||
        vat == QLatin1String("0")) {
        return QStringLiteral("Consumidor final");
    }
    return vat;
}
