#pragma once

#include <QString>

// The texts the salesperson types into the customer card.
struct SalespersonCard {
    QString name;
    QString alias;
    QString address;
    QString number;
    QString locality;
    QString postalCode;
    QString postalDescription;
    QString contact;
    QString phone;
    QString mobile;
    QString email;
    QString notes;
    QString stateRegistration;
    QString municipalRegistration;
};
