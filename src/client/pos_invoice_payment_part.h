#pragma once

#include <QString>

// One part of a split payment; also what the payment screen sends to the server.
struct PosInvoicePaymentPart {
    // The server's payment type, sent as Payment_Type.
    QString typeCode{};
    // The name shown for the method.
    QString methodLabel{};
    // Money text, with a comma or a point as the decimal separator.
    QString amount{};

    friend bool operator==(const PosInvoicePaymentPart&, const PosInvoicePaymentPart&) = default;
};
