#pragma once

#include "client/linha_pos.h"
#include "client/pos_field_map.h"
#include "client/pos_fiscal_data.h"
#include "client/pos_issued_document.h"

#include <QList>
#include <QString>

// Reads the fiscal data of an issued document (POS.Get version 2.0). Servers
// name the same value differently, so each field is looked up under a list of
// accepted names (PosFieldLookup).
class PosFiscalParser {
  public:
    // Only an unreadable reply raises (the XML parser's error); a field the
    // reply lacks is none.
    static PosFiscalData parse(const QString& reply);

    // The document's own lines when the reply carries them beside its
    // fiscal row: each row with a reference or description and a quantity,
    // in the reply's order; none when it carries no line. Raises what
    // readPosSoapRows raises.
    static QList<LinhaPos> lines(const QString& reply);

    // The fiscal data and the lines of one reply. Only a reply whose fiscal
    // data cannot be read raises; lines that cannot be read are none, the
    // fiscal row alone being the document's identity.
    static PosIssuedDocument issuedDocument(const QString& reply);

    // Every leaf element of the reply and of the documents it carries as text
    // (down to two levels), local name to trimmed text. The first real value
    // of a name wins; a later one replaces only a zero-like value. Only an
    // unreadable reply raises; nested texts that do not parse are skipped.
    static PosFieldMap parseFields(const QString& reply);

    // The customer's name and VAT number among a row's fields, "" when none.
    static QString customerNameFromFields(const PosFieldMap& fields);
    static QString customerVatFromFields(const PosFieldMap& fields);
};
