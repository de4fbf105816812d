#pragma once

#include "client/classic_article.h"

#include <QString>

// One line change waiting in the workspace's queue. Everything is captured
// at the tap; nothing is read from the workspace when it is sent.
struct ClassicPendingMutation {
    ClassicArticle article{};
    // The table or command active at the tap.
    QString table{};
    // "I" inserts, "E" eliminates.
    QString command = QStringLiteral("I");
    int quantity = 1;
    // Two decimals with a point, or "0".
    QString price = QStringLiteral("0");
    QString discount = QStringLiteral("0");
    QString position{};
    QString insertVersion{};
    bool entryOnly = false;
};
