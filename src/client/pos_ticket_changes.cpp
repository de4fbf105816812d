/*
 * Sends one change to an open ticket per call and turns what comes back into a
 * PosTicketChangeOutcome. All but the partial close build a request with a fresh ComId, await
 * PosRequest::send on the shared transport and pass the optional reply to the PosTicketChangeReply
 * rule that fits the change. The partial close goes through PosService with an attempt store, and
 * turns an unanswered send into a lost outcome itself. Nothing is kept between calls except the
 * transport, so their order is up to the caller.
 */
#include "client/pos_ticket_changes.h"

#include "client/pos_close_unanswered_exception.h"
#include "client/pos_service.h"
#include "client/pos_ticket_change_reply.h"
#include "foundation/first_within.h"
#include "foundation/pos_exception.h"

#include <exception>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

PosTicketChanges::PosTicketChanges(std::shared_ptr<const SoapTransport> transport)
    : m_transport(std::move(transport)) {}

// The arguments are taken by value so that they live in the coroutine's frame across the wait; a
// reference could dangle once the caller moves on.
QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::line(GlobalData session,
                                                           PosLineChange change) const {
    // Named before it is awaited, as in the other methods, because GCC 12 can destroy a temporary
    // of a co_await expression twice.
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(
        PosService::insertPOSRequest(session, PosService::newComId(session), change), m_transport);
    const std::optional<QString> reply = co_await sending;
    co_return PosTicketChangeReply::ticketChange(reply);
}

QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::vatNumber(GlobalData session, QString table,
                                                                QString vatNumber) const {
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(
        PosService::posVatRequest(session, PosService::newComId(session), table, vatNumber),
        m_transport);
    const std::optional<QString> reply = co_await sending;
    co_return PosTicketChangeReply::ticketChange(reply);
}

QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::vatCheck(GlobalData session, QString table,
                                                               QString vatNumber) const {
    // Two layers of optional: the outer one is empty when kVatCheckLimit passes first, the inner
    // one when the send ended in time without a usable reply.
    QCoro::Task<std::optional<std::optional<QString>>> racing = firstWithin(
        PosRequest::send(
            PosService::posVatRequest(session, PosService::newComId(session), table, vatNumber),
            m_transport),
        kVatCheckLimit);
    const std::optional<std::optional<QString>> reply = co_await racing;
    if (!reply) {
        // Unknown rather than refused, since the server may still have taken the number. The 15 in
        // the text is written by hand and has to change together with kVatCheckLimit.
        co_return PosTicketChangeOutcome{
            .status = PosTicketChangeOutcome::Status::unknown,
            .lost = true,
            .failure = std::make_exception_ptr(
                PlainException(u"Tempo esgotado: Pos.Vat não respondeu em 15 segundos."_s)),
        };
    }
    // The request is the same as in vatNumber but the rule is stricter: a reply that neither
    // refuses nor says "ok" fails here.
    co_return PosTicketChangeReply::confirmation(*reply, u"Pos.Vat retornou erro: "_s,
                                                 u"sem resposta"_s);
}

QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::clearPayments(GlobalData session,
                                                                    QString ticket) const {
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(
        PosService::clearTalaoPaymentsPOSRequest(session, PosService::newComId(session), ticket),
        m_transport);
    const std::optional<QString> reply = co_await sending;
    co_return PosTicketChangeReply::confirmation(
        reply, u"Não foi possível limpar os pagamentos do talão. "_s, QString());
}

QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::addPayment(GlobalData session,
                                                                 PosInvoicePaymentPart part,
                                                                 QString ticket) const {
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(
        PosService::addTalaoPaymentPOSRequest(session, PosService::newComId(session), part, ticket),
        m_transport);
    const std::optional<QString> reply = co_await sending;
    // With a method label of "Cartão" the failure starts "Não foi possível adicionar o pagamento
    // Cartão. ", and the reply follows it.
    co_return PosTicketChangeReply::confirmation(
        reply, u"Não foi possível adicionar o pagamento "_s + part.methodLabel + u". "_s,
        QString());
}

// No attempt store takes part here, unlike in partialClose: the ComId is made inline and this
// method does not remember it after a lost answer.
QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::close(GlobalData session,
                                                            PosDocumentClose close) const {
    QCoro::Task<std::optional<QString>> sending = PosRequest::send(
        PosService::closePOSRequest(session, PosService::newComId(session), close), m_transport);
    const std::optional<QString> reply = co_await sending;
    co_return PosTicketChangeReply::close(reply);
}

QCoro::Task<PosTicketChangeOutcome> PosTicketChanges::partialClose(
    GlobalData session, QString attemptText, PosPartialCloseContract::Document close,
    PosCloseAttemptStore store) const {
    QCoro::Task<std::optional<PosPartialCloseAck>> sending =
        PosService::partialClosePOS(std::move(session), std::move(attemptText), std::move(close),
                                    std::move(store), m_transport);
    std::optional<PosPartialCloseAck> ack;
    // Only the unanswered send becomes an outcome, with the original exception kept as its
    // failure. Errors from the contract or the store pass through to the caller.
    try {
        ack = co_await sending;
    } catch (const PosCloseUnansweredException&) {
        co_return PosTicketChangeOutcome{.status = PosTicketChangeOutcome::Status::unknown,
                                         .lost = true,
                                         .failure = std::current_exception()};
    }
    if (!ack) {
        // A blank reply the store kept from an earlier send: nothing went out
        // now, so there is nothing for a read to tell.
        PosTicketChangeOutcome none = PosTicketChangeReply::close(std::nullopt);
        // The outcome of a close without a reply supplies the failure; only its lost mark is taken
        // off, so the caller is not sent to read the ticket back.
        none.lost = false;
        co_return none;
    }
    PosTicketChangeOutcome judged = PosTicketChangeReply::acknowledgement(ack->rawResponse);
    // The judgement sees only the raw text, so the ticket is copied from the acknowledgement. This
    // happens for a refused one too: check the status before using it.
    judged.issuedTicket = ack->issuedTicket;
    co_return judged;
}
