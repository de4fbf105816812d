#pragma once

#include "client/pos_invoice_payment_part.h"

#include <QList>
#include <QString>

// How a document was paid.
struct PosInvoicePayment {
    // The one method, or a word for several.
    QString methodLabel{};
    QString amountPaid{};
    QString status{};
    QList<PosInvoicePaymentPart> parts{};

    friend bool operator==(const PosInvoicePayment&, const PosInvoicePayment&) = default;
};
