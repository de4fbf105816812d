#pragma once

#include <QString>

// The customer of a document.
struct PosInvoiceCustomer {
    QString name{};
    QString vatNumber{};

    // normalizeName of this customer's own name and VAT number.
    QString displayName() const;

    // The customer name to show: placeholder names ("null", "0", "Cliente 0"...)
    // name nobody; nobody with the final-consumer VAT number is
    // "Consumidor final", nobody else is "".
    static QString normalizeName(const QString& name, const QString& vatNumber);

    friend bool operator==(const PosInvoiceCustomer&, const PosInvoiceCustomer&) = default;
};
