#pragma once

#include "client/pos_field_map.h"

#include <QList>
#include <QString>

// The rows of products, tickets and documents in a reply: every element whose
// leaf children include Referencia, Talao, Tipo_Documento or Numero_Documento,
// as its leaf children's local names and trimmed texts. Documents the reply
// carries as text (escaped, cut into XML_ pieces, or in a *Result, string or
// return element) are read down to eight levels.
// A leaf whose text does not parse as a document is only its text. Raises
// FormatException for a SOAP fault and for deeper nesting, and the XML
// parser's error for an unreadable reply or XML_ pieces, a document too deep
// to walk, or a carried text that did not parse when no row was found at all.
QList<PosFieldMap> readPosSoapRows(const QString& reply);
