#pragma once

#include <QString>

// One entry of a reference list of the customer card: the code the card
// holds and sends, and the description shown for it (never empty when read
// from a reply: the code stands in).
struct SalespersonLookup {
    QString code;
    QString label;

    friend bool operator==(const SalespersonLookup&, const SalespersonLookup&) = default;
};
