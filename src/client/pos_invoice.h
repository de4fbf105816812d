#pragma once

#include "client/pos_invoice_company.h"
#include "client/pos_invoice_customer.h"
#include "client/pos_invoice_item.h"
#include "client/pos_invoice_payment.h"
#include "client/pos_invoice_tax_summary.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One issued document as every layout renders it (preview, printer, PDF).
// Amounts are money text with two decimals and a comma.
struct PosInvoice {
    PosInvoiceCompany company{};
    PosInvoiceCustomer customer{};
    // In ticket order.
    QList<PosInvoiceItem> items{};
    QList<PosInvoiceTaxSummary> taxSummary{};
    // The document's title line.
    QString title{};
    // The server's numeric internal id in canonical decimal, of any length.
    std::optional<QString> internalId{};
    // The type code, such as FS, FR, NC.
    QString documentType{};
    std::optional<QString> number{};
    // The unique identifier as printed, "" when the document has none.
    QString uniqueId{};
    // The document a credit note refers to, "" when none.
    QString originDocument{};
    QString creditReason{};
    // The table or command the ticket belonged to.
    std::optional<QString> table{};
    // Local date and time.
    QDateTime date{};
    QString observations{};
    QString grossSubtotal{};
    QString netSubtotal{};
    QString discounts{};
    QString serviceFee{};
    QString taxes{};
    QString total{};
    std::optional<QString> atcud{};
    // The payload of the document's QR code.
    std::optional<QString> qrText{};
    std::optional<PosInvoicePayment> payment{};
    // The closing line of thanks.
    QString footer{};
    // The line naming the certified program.
    QString certificationText{};
    // When the document was sent to the tax authority, "" when unknown.
    QString atSubmissionText{};

    friend bool operator==(const PosInvoice&, const PosInvoice&) = default;
};
