#pragma once

#include "documents/pos_email_candidate.h"

#include <QList>
#include <QString>

// What one resolution found. Default-made, it is the empty result the
// address dialog goes on with when resolving fails.
struct PosEmailSuggestionResult {
    // In the order they were found.
    QList<PosEmailCandidate> candidates{};
    // A customer record other than "0" matched the VAT number.
    bool entityFound = false;
    // The customer's VAT number after normalizeVat.
    QString vat{};
};
