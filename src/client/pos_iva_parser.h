#pragma once

#include "client/pos_iva_summary.h"

#include <QList>
#include <QString>

// Reads the VAT summary of a document (Pos.IVA).
class PosIvaParser {
  public:
    // One summary per element whose children carry a tax, base, rate or
    // amount, in document order, also from summaries carried as XML text down
    // to two levels; each server row comes out once. Only an unreadable reply
    // raises (the XML parser's error).
    static QList<PosIvaSummary> parse(const QString& reply);
};
