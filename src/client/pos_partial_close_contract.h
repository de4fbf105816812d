#pragma once

#include "client/pos_invoice_payment_part.h"
#include "client/pos_partial_close_ack.h"
#include "client/pos_partial_close_line.h"
#include "settings/global_data.h"

#include <QList>
#include <QString>

#include <optional>

// The POS.PartialClose request and the acknowledgement it must get: a
// document for some lines of a table's ticket, while the rest stays open.
class PosPartialCloseContract {
  public:
    // What the partial close issues: the document, its customer, the chosen
    // lines and how they are paid.
    struct Document {
        QString ticket{};
        // The canonical table in the envelope; PosService::partialClosePOS
        // takes it as typed.
        QString table{};
        // Sent as given; a credit or debit note gets the reference elements.
        QString docType{};
        QString series{};
        QString paymentType{};
        // Sent as given; only the payment parts go with a decimal point.
        QString amount{};
        QString vatNumber{};
        std::optional<QString> name = std::nullopt;
        std::optional<QString> email = std::nullopt;
        QList<PosPartialCloseLine> lines{};
        // None: one part of the whole amount in the payment type.
        QList<PosInvoicePaymentPart> parts{};
    };

    // The indented Mob envelope with every value escaped, the session key and
    // the identifier included. An ArgumentError when there are no lines, or a
    // line lacks its numbers or a positive quantity.
    static QString buildSoapEnvelope(const GlobalData& session, const QString& comId,
                                     const Document& document);

    // The acknowledgement of the request with that identifier: Status OK, the
    // same ComId, the issued and the remaining ticket. A FormatException
    // names what is missing or wrong.
    static PosPartialCloseAck parseAck(const QString& reply, const QString& comId);
};
