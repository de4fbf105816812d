#pragma once

#include "foundation/xml_tree.h"

#include <QString>

// One customer as the salesperson screen reads it from a reply row. Never
// changed: mergedWith makes a new one.
struct SalespersonEntity {
    QString code{};
    QString name{};
    QString alias{};
    QString taxId{};
    QString country{};
    QString activity{};
    QString color{};
    QString address{};
    QString number{};
    QString locality{};
    QString state{};
    QString city{};
    QString postalCode{};
    QString postalDescription{};
    QString contact{};
    QString phone{};
    QString mobile{};
    QString email{};
    QString notes{};
    QString stateRegistration{};
    QString municipalRegistration{};

    static SalespersonEntity fromRow(const XmlElement& row);
    // Every field of other that is not blank wins over this one's.
    SalespersonEntity mergedWith(const SalespersonEntity& other) const;

    friend bool operator==(const SalespersonEntity&, const SalespersonEntity&) = default;
};
