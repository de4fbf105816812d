#pragma once

#include "client/pos_field_map.h"

#include <QList>
#include <QString>

// The rows of products, tickets and documents in a reply: every element whose
// leaf children include Referencia, Talao, Tipo_Documento or Numero_Documento,
// as its leaf children's local names and trimmed texts. Documents the reply
// carries as text (escaped, cut into XML_ pieces, or in a *Result, string or
// return element) are read down to eight levels.
// Raises FormatException for a SOAP fault and for deeper nesting, and the XML
// parser's error for an unreadable document at any level.
QList<PosFieldMap> readPosSoapRows(const QString& reply);
