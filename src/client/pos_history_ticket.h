#pragma once

#include "client/linha_pos.h"
#include "client/pos_fiscal_data.h"
#include "client/pos_iva_summary.h"

#include <QList>

// What the history reads of a document it reopens, from the one reply of its
// full ticket (POS.Get 2.0).
struct PosHistoryTicket {
    QList<LinhaPos> lines{};
    PosFiscalData fiscal{};
    // The VAT rows the ticket reply carries itself, for when the server gives
    // no VAT summary of its own.
    QList<PosIvaSummary> vatRows{};
};
