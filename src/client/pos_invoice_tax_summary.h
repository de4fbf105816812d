#pragma once

#include <QString>

// One VAT row of a rendered document.
struct PosInvoiceTaxSummary {
    QString rate{};
    QString law{};
    // The taxable amount.
    QString base{};
    QString vatAmount{};

    friend bool operator==(const PosInvoiceTaxSummary&, const PosInvoiceTaxSummary&) = default;
};
