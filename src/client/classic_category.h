#pragma once

#include <QString>

// One family button of the sales grid.
struct ClassicCategory {
    // The family's code, which lists its articles.
    QString id{};
    QString name{};

    friend bool operator==(const ClassicCategory&, const ClassicCategory&) = default;
};
