#pragma once

#include "client/pos_invoice_payment_part.h"
#include "client/pos_ticket_changes.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Records the payments of a ticket before its close: the ticket's payments
// are cleared, then each part is added in the order entered. A request that
// is refused or unanswered fails the recording there; later parts are not
// sent, and the next close that records payments clears them first.
class ClassicClosePayments {
  public:
    ClassicClosePayments() = delete;

    // Nothing for no parts.
    static QCoro::Task<> _prepareTicketPayments(PosTicketChanges changes, GlobalData session,
                                                QList<PosInvoicePaymentPart> parts, QString ticket);
    // One part of the amount, under the label of the payment code.
    static QCoro::Task<> _prepareTicketPayment(PosTicketChanges changes, GlobalData session,
                                               QString amount, QString paymentCode, QString ticket);
    // The method label of a payment code.
    static QString _paymentLabel(const QString& code);
};
