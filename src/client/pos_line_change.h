#pragma once

#include <QString>

// A change of one line of a table's open ticket (POS.Insert): the line-change
// code, the article and where it goes.
struct PosLineChange {
    QString command{};
    QString table{};
    QString position{};  // "00" when blank
    int quantity = 0;
    QString reference{};
    QString version{};  // "1.0", or "2.0" for a command
    QString price = QStringLiteral("0");
    QString discount = QStringLiteral("0");
};
