#pragma once

#include <QString>

// One grouped line of the open ticket as the sales screen shows it.
struct ClassicTicketLine {
    QString reference{};
    QString description{};
    // The options and notes folded into the line, one per line break; "" when none.
    QString details{};
    // As the grouping writes it.
    QString quantity{};
    double total = 0;

    friend bool operator==(const ClassicTicketLine&, const ClassicTicketLine&) = default;
};
