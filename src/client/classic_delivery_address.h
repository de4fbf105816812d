#pragma once

#include <QString>

// One delivery address of a customer as the back office keeps it.
struct ClassicDeliveryAddress {
    // May be empty.
    QString code;
    // Never blank.
    QString text;

    bool operator==(const ClassicDeliveryAddress&) const = default;
};
