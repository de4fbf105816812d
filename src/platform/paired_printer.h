#pragma once

#include <QString>

// A Bluetooth device the system is paired with, as the printer picker lists it.
struct PairedPrinter {
    QString name;
    QString address;  // "AA:BB:CC:DD:EE:FF"

    bool operator==(const PairedPrinter&) const = default;
};
