#pragma once

#include "client/pos_invoice_payment_part.h"
#include "client/pos_ticket_changes.h"
#include "settings/global_data.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

// Records the payments of a ticket before its close: the ticket's payments
// are cleared, then each part is added in the order entered. A request that
// is refused or unanswered fails the recording there; later parts are not
// sent. The parts recorded stay on the server until the ticket is issued
// with them, or a clearing the server took removes them: a close that
// records none clears them first, or its document would carry them beside
// its own amount.
class ClassicClosePayments {
  public:
    // Nothing for no parts.
    QCoro::Task<> _prepareTicketPayments(PosTicketChanges changes, GlobalData session,
                                         QList<PosInvoicePaymentPart> parts, QString ticket);
    // One part of the amount, under the label of the payment code.
    QCoro::Task<> _prepareTicketPayment(PosTicketChanges changes, GlobalData session,
                                        QString amount, QString paymentCode, QString ticket);
    // Whether the server may still hold parts recorded for the ticket.
    bool mayHold(const QString& ticket) const { return m_held->contains(ticket); }
    // Clears the parts the server may hold for the ticket; nothing when it
    // holds none. A clearing that fails leaves them as they may be.
    QCoro::Task<> clearHeld(PosTicketChanges changes, GlobalData session, QString ticket);
    // The ticket was issued: its parts went with its document.
    void issued(const QString& ticket) { m_held->remove(ticket); }
    // The method label of a payment code.
    static QString _paymentLabel(const QString& code);

  private:
    // Shared with the recordings under way, which may outlive this.
    std::shared_ptr<QSet<QString>> m_held = std::make_shared<QSet<QString>>();
};
