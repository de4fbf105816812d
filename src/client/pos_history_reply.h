#pragma once

#include "client/linha_pos.h"
#include "client/pos_field_map.h"
#include "client/pos_history_document.h"

#include <QList>
#include <QString>

// Reads what the document history receives: the list of the last documents
// and the lines of a reopened one. Every value is read with the two-pass rule
// of PosFieldLookup (exact names in list order, then names reduced to letters
// and digits in the row's order).
class PosHistoryReply {
  public:
    PosHistoryReply() = delete;

    // The listed documents in the server's order: a row without ticket,
    // number, type and total is left out, and of the rows that agree on
    // ticket, type, series, number and date only the first is kept.
    static QList<PosHistoryDocument> documents(const QList<PosFieldMap>& rows);
    // The lines of a full ticket reply; a row without reference, description
    // and quantity is left out. Raises what readPosSoapRows raises.
    static QList<LinhaPos> lines(const QString& reply);
};
