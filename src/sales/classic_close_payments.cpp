/*
 * Replaces the payments a ticket has on the server by clearing them and then adding the new parts
 * one by one. A shared set remembers the tickets whose parts the server may still hold: a ticket
 * enters it just before a part is sent and leaves it once a clearing is accepted. A failure in
 * between therefore leaves the ticket marked, and clearHeld later acts on that mark.
 */
#include "sales/classic_close_payments.h"

#include "client/pos_ticket_change_outcome.h"

#include <utility>

using namespace Qt::StringLiterals;

QCoro::Task<> ClassicClosePayments::_prepareTicketPayments(PosTicketChanges changes,
                                                           GlobalData session,
                                                           QList<PosInvoicePaymentPart> parts,
                                                           QString ticket) {
    if (parts.isEmpty()) {
        co_return;
    }
    // This copy of the pointer keeps the set alive across the awaits, even if the object is
    // destroyed meanwhile.
    const std::shared_ptr<QSet<QString>> held = m_held;
    QCoro::Task<PosTicketChangeOutcome> clearing = changes.clearPayments(session, ticket);
    const PosTicketChangeOutcome cleared = co_await clearing;
    // No part may be added until the clearing is accepted, or old parts would stand beside the new
    // ones.
    cleared.requireDone();
    held->remove(ticket);
    for (const PosInvoicePaymentPart& part : parts) {
        // Sent, a part may be held whatever its answer says.
        held->insert(ticket);
        QCoro::Task<PosTicketChangeOutcome> adding = changes.addPayment(session, part, ticket);
        const PosTicketChangeOutcome added = co_await adding;
        added.requireDone();
    }
}

QCoro::Task<> ClassicClosePayments::_prepareTicketPayment(PosTicketChanges changes,
                                                          GlobalData session, QString amount,
                                                          QString paymentCode, QString ticket) {
    // Code "M" with amount "12.50" becomes a list of one part: "M", "Multibanco", "12.50".
    QCoro::Task<> recording = _prepareTicketPayments(
        std::move(changes), std::move(session),
        {PosInvoicePaymentPart{paymentCode, _paymentLabel(paymentCode), amount}},
        std::move(ticket));
    co_await recording;
}

QCoro::Task<> ClassicClosePayments::clearHeld(PosTicketChanges changes, GlobalData session,
                                              QString ticket) {
    const std::shared_ptr<QSet<QString>> held = m_held;
    if (!held->contains(ticket)) {
        co_return;
    }
    QCoro::Task<PosTicketChangeOutcome> clearing = changes.clearPayments(session, ticket);
    const PosTicketChangeOutcome cleared = co_await clearing;
    cleared.requireDone();
    held->remove(ticket);
}

QString ClassicClosePayments::_paymentLabel(const QString& code) {
    // Both " m " and "M" give "Multibanco"; an unlisted "x" comes back as "X", and a blank code as
    // "Pagamento".
    const QString key = code.trimmed().toUpper();
    if (key == u"N") {
        return u"Numerário"_s;
    }
    if (key == u"M") {
        return u"Multibanco"_s;
    }
    if (key == u"V") {
        return u"Visa"_s;
    }
    if (key == u"C") {
        return u"Cheque"_s;
    }
    return key.isEmpty() ? u"Pagamento"_s : key;
}
