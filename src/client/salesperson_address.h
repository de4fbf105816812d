#pragma once

#include <QString>

// One delivery address of the current customer: the code an order sends and
// the text the salesperson sees.
struct SalespersonAddress {
    QString code;
    QString text;

    friend bool operator==(const SalespersonAddress&, const SalespersonAddress&) = default;
};
