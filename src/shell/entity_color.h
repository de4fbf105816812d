#pragma once

#include <QList>
#include <QString>

// The colours a customer record can carry: the text the server stores and
// the key of its label in the general text table.
struct EntityColor {
    enum class Value { blue, green, yellow, red, black };

    Value value;
    QString storedValue;
    QString labelKey;

    // In the order the customer form offers them.
    static const QList<EntityColor>& values();
};
