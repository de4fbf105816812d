#pragma once

#include "client/pos_entity_search_result.h"

#include <QList>
#include <QString>

// The customers of an entity search (ReadEntity 2.0) by code and VAT number,
// for finding the customer of a VAT number: of each row of entitySearchRows,
// the first direct child named Entidade, Entity or Numero and the first named
// Contribuinte, VatNumber or NIF, in any case, trimmed; the name stays "".
// Only an unreadable reply raises (the XML parser's error).
QList<PosEntitySearchResult> entityVatNumbers(const QString& reply);
