#pragma once

#include "settings/global_data.h"

#include <QList>
#include <QString>

#include <utility>

// A sale made and closed at the test back office through the sales actions
// (lines, one payment part, the close), as the sales terminal does it.
struct ClosedSale {
    QString table = QStringLiteral("2");
    QList<std::pair<QString, int>> lines;
    QString docType = QStringLiteral("FS");
    QString series = QStringLiteral("A");
    QString paymentType = QStringLiteral("NU");
    QString amount;
    QString vatNumber{};
    QString name{};

    // The ticket number of the closed document; empty when a step was refused.
    QString close(const GlobalData& session) const;
};
