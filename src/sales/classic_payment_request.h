#pragma once

#include "client/pos_invoice_payment_part.h"
#include "client/pos_partial_close_line.h"

#include <QList>
#include <QMetaType>
#include <QString>

// What the payment screen hands the close of a ticket: the document to issue,
// how it is paid and, for a partial close, which lines and quantities.
struct ClassicPaymentRequest {
    // The first part's type code, or the selected payment type without parts.
    QString paymentCode{};
    QString documentType{};
    QString series{};
    QString name{};
    QString email{};
    // Two decimals with a point: "12.50".
    QString amount{};
    // In the order entered, a typed amount at confirmation included.
    QList<PosInvoicePaymentPart> parts{};
    // Empty for a close of the whole ticket.
    QList<PosPartialCloseLine> partialLines{};

    friend bool operator==(const ClassicPaymentRequest&, const ClassicPaymentRequest&) = default;
};

Q_DECLARE_METATYPE(ClassicPaymentRequest)
