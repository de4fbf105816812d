#pragma once

#include <QString>

// One line of a rendered document.
struct PosInvoiceItem {
    QString reference{};
    QString description{};
    QString quantity{};
    QString unitPrice{};
    QString vatRate{};
    QString lineTotal{};
    // The line's options or notes.
    QString detail{};
    // The exemption law text.
    QString law{};

    friend bool operator==(const PosInvoiceItem&, const PosInvoiceItem&) = default;
};
