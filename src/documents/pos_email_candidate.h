#pragma once

#include <QString>

// One suggested address and the place it came from.
struct PosEmailCandidate {
    QString email;
    QString source;

    friend bool operator==(const PosEmailCandidate&, const PosEmailCandidate&) = default;
};
