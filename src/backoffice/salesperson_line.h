#pragma once

#include <QString>

// One order line the server accepted, as it is listed: the quantity and unit
// as they were typed when the line was sent, the price that was sent.
struct SalespersonLine {
    QString productCode;
    QString productName;
    QString quantity;
    QString price;
    QString unit;

    friend bool operator==(const SalespersonLine&, const SalespersonLine&) = default;
};
