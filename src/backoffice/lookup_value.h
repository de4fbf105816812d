#pragma once

#include <QString>

// One entry of a choice list of the entity form: the code the field holds and
// the label shown beside it.
struct LookupValue {
    QString code;
    QString label;

    friend bool operator==(const LookupValue&, const LookupValue&) = default;
};
