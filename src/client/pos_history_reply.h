#pragma once

#include "client/pos_history_document.h"
#include "client/pos_history_ticket.h"

#include <QList>
#include <QString>

// Reads what the document history receives: the list of the last documents
// and the full ticket of a reopened one. Every value is read with the
// two-pass rule of PosFieldLookup (exact names in list order, then names
// reduced to letters and digits in the row's order).
class PosHistoryReply {
  public:
    PosHistoryReply() = delete;

    // The listed documents of a recent-documents reply (POS.Get 0.2), in the
    // server's order: a row without ticket, number, type and total is left
    // out, and of the rows that agree on ticket, type, series, number and
    // date only the first is kept. Raises what readPosSoapRows raises.
    static QList<PosHistoryDocument> documents(const QString& reply);
    // The lines (a row without reference, description and quantity is left
    // out), fiscal data and VAT rows of a full ticket reply. Raises what
    // readPosSoapRows raises.
    static PosHistoryTicket ticket(const QString& reply);
};
