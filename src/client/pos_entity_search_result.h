#pragma once

#include <QString>

// A customer or supplier chosen in a search, handed back to the screen that
// opened it. A value the chosen row lacks is "".
struct PosEntitySearchResult {
    QString code{};
    QString name{};
    QString vatNumber{};

    friend bool operator==(const PosEntitySearchResult&, const PosEntitySearchResult&) = default;
};
