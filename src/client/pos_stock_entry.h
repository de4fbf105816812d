#pragma once

#include <QString>

// One line of a stock count ("Stock") or of goods received ("Entrance")
// (SaveStock). Every value is sent trimmed; quantities with a decimal point.
struct PosStockEntry {
    QString entity{};  // "0" when blank
    QString grossQuantity{};
    QString quantity{};
    QString mode{};
    QString product{};
    QString unit{};  // "Un" when blank
};
