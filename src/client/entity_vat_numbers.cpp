/*
 * Reduces each row that entitySearchRows finds to its code and VAT number, keeping row order and
 * duplicates.
 */
#include "client/entity_vat_numbers.h"

#include "client/entity_search_rows.h"

#include <initializer_list>

namespace {

QString childText(XmlElement row, std::initializer_list<QStringView> names) {
    return row.firstChildNamedAnyCase(names).innerText().trimmed();
}

}  // namespace

QList<PosEntitySearchResult> entityVatNumbers(const QString& reply) {
    QList<PosEntitySearchResult> entities;
    // The loop keeps the returned EntitySearchRows alive, and with it the documents the rows point
    // into.
    for (const XmlElement& row : entitySearchRows(reply)) {
        entities.append({.code = childText(row, {u"Entidade", u"Entity", u"Numero"}),
                         .vatNumber = childText(row, {u"Contribuinte", u"VatNumber", u"NIF"})});
    }
    return entities;
}
